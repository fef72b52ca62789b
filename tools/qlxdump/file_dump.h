// One file on its way out: its heading, the items the selection takes
// (counted for a summary, or written as fields through the output form),
// its problems, and how its dump ended.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "tools/qlxdump/field_list.h"
#include "tools/qlxdump/options.h"
#include "tools/qlxdump/writer.h"
#include "tools/records/kinds.h"
#include "tools/records/streams.h"
#include "tools/records/summary.h"

namespace qlxdump {

// The exit code a file leaves: shown whole; shown with a problem (or not
// at all); refused outright (a file that is no regular file).
enum class Outcome { kWhole = 0, kProblem = 1, kRefused = 2 };
inline Outcome Worse(Outcome a, Outcome b) { return a > b ? a : b; }

class FileDump {
 public:
  FileDump(const Options& options, Writer& writer, std::string path, qlx::records::Kind kind)
      : options_(options),
        writer_(writer),
        path_(std::move(path)),
        kind_(kind),
        fields_(options.show_passwords) {}

  const std::string& path() const { return path_; }
  qlx::records::Kind kind() const { return kind_; }
  const Options& options() const { return options_; }
  const Selection& selection() const { return options_.selection; }
  // Whether message texts are read and written.
  bool texts() const { return !options_.summary && !options_.no_text; }

  // The file's items are records (numbered from 0) or lines (from 1).
  void Begin(const char* unit, std::string_view heading, std::span<const char* const> columns);
  // Counts item `index` for the summary when the selection takes it, and
  // says whether it does.
  bool Take(uint64_t index, const char* passed_over, std::optional<qlx::records::Day> day);
  // Whether the items taken are written (not for a summary): each as
  // Item(), its text through writer() if it has one, then EndItem().
  bool writing() const { return !options_.summary; }
  template <class Describe>
  void Item(uint64_t index, Describe&& describe) {
    fields_.Clear();
    describe(fields_);
    writer_.BeginItem(tally_.unit, index, fields_.fields());
  }
  Writer& writer() { return writer_; }
  void EndItem() { writer_.EndItem(); }
  void End();

  void Note(std::string note) { tally_.notes.push_back(std::move(note)); }
  // A problem of this file or of one that belongs to it.
  void Problem(const std::string& problem) { Problem(path_, problem); }
  void Problem(const std::string& path, const std::string& problem);
  void Refuse(const std::string& path, const std::string& problem);
  Outcome outcome() const { return outcome_; }

 private:
  FileHead Head(std::string_view heading = {}) const { return {path_, kind_, heading, {}}; }

  const Options& options_;
  Writer& writer_;
  std::string path_;
  qlx::records::Kind kind_;
  FieldList fields_;
  Tally tally_;
  Outcome outcome_ = Outcome::kWhole;
};

// "UserRecord, 16 records of 128 bytes" (without the count for standard
// input, whose size is not known beforehand).
std::string RecordsHeading(const qlx::records::RecordStream& in, qlx::records::Kind kind);
// Opens a record file, its problem reported when it cannot be.
bool OpenRecords(qlx::records::RecordStream& in, FileDump& dump);
// After the records: a torn last record (bytes beyond the whole records)
// is reported, and noted for a summary.
void ReportTornTail(const qlx::records::RecordStream& in, FileDump& dump);

// A file of records from its heading to its end: `each(record, index)`
// for every record the selection takes, once it is counted. Records
// before the selection are not read, nor those after it.
template <class Record, class Each>
Outcome ForEachRecord(FileDump& dump, Each&& each) {
  qlx::records::RecordStream in(sizeof(Record));
  if (!OpenRecords(in, dump)) return dump.outcome();
  dump.Begin("record", RecordsHeading(in, dump.kind()), ColumnsOf<Record>());
  in.Skip(dump.selection().first);
  Record r;
  while (!dump.selection().Beyond(in.index()) && in.Next(r)) {
    const uint64_t i = in.index() - 1;
    if (dump.Take(i, qlx::records::PassedOver(r, i), qlx::records::DayOf(r))) each(r, i);
  }
  ReportTornTail(in, dump);
  dump.End();
  return dump.outcome();
}

}  // namespace qlxdump
