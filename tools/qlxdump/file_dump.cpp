/*
 * Carries one file's dump from its heading to its end. For a summary nothing reaches the writer
 * until End hands over the tally; otherwise Begin sends the heading at once and items follow.
 * Begin has to come first, as it sets the unit name that items and summary use. A problem is
 * reported immediately and only raises the outcome, so the dump can go on after it.
 */
#include "tools/qlxdump/file_dump.h"

#include <algorithm>

#include "tools/qlxdump/output.h"

namespace qlxdump {

using qlx::records::InfoOf;

void FileDump::Begin(const char* unit, std::string_view heading, std::span<const char* const> columns) {
  tally_.unit = unit;
  if (options_.summary) return;
  FileHead head = Head(heading);
  head.columns = columns;
  writer_.BeginFile(head);
}

bool FileDump::Take(uint64_t index, const char* passed_over, std::optional<qlx::records::Day> day) {
  const Selection& s = options_.selection;
  // With in_use_only a passed-over item is not counted at all, so the tally then holds no reasons.
  if (!s.Contains(index) || (s.in_use_only && passed_over)) return false;
  ++tally_.items;
  if (passed_over) {
    ++tally_.passed_over[passed_over];
  } else {
    ++tally_.in_use;
  }
  if (day) {
    // value_or(*day) lets the first dated item set both ends of the range.
    tally_.first = std::min(tally_.first.value_or(*day), *day);
    tally_.last = std::max(tally_.last.value_or(*day), *day);
  }
  return true;
}

void FileDump::End() {
  if (options_.summary) {
    writer_.Summary(Head(), tally_);
  } else {
    writer_.EndFile();
  }
}

void FileDump::Problem(const std::string& path, const std::string& problem) {
  Report(path, problem);
  // Worse keeps an earlier kRefused from dropping back to kProblem.
  outcome_ = Worse(outcome_, Outcome::kProblem);
}

void FileDump::Refuse(const std::string& path, const std::string& problem) {
  Report(path, problem);
  outcome_ = Outcome::kRefused;
}

std::string RecordsHeading(const qlx::records::RecordStream& in, qlx::records::Kind kind) {
  const std::string size = " of " + std::to_string(in.record_size()) + " bytes";
  if (!in.size_known()) return std::string(InfoOf(kind).title) + ", records" + size;
  const uint64_t count = in.whole_records();
  return std::string(InfoOf(kind).title) + ", " + std::to_string(count) + " record" +
         (count == 1 ? "" : "s") + size;
}

bool OpenRecords(qlx::records::RecordStream& in, FileDump& dump) {
  std::string error;
  if (in.Open(dump.path(), error)) return true;
  dump.Problem(error);
  return false;
}

void ReportTornTail(const qlx::records::RecordStream& in, FileDump& dump) {
  if (in.extra_bytes() == 0) return;
  const uint64_t whole = in.size_known() ? in.whole_records() : in.index();
  // For example, 1000 bytes of 128-byte records are 7 records and 104 bytes more.
  dump.Problem(std::to_string(in.bytes()) + " bytes is not a whole number of " +
               std::to_string(in.record_size()) + "-byte records (" + std::to_string(whole) +
               " records and " + std::to_string(in.extra_bytes()) + " bytes more)");
  dump.Note(std::to_string(in.extra_bytes()) + " bytes of a torn last record");
}

}  // namespace qlxdump
