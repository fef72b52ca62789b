// The message base: MESSAGES.QLX, and for each of the 200 areas that hold
// messages its header and text files: every header's text inside the text
// file, in order, and no run of headers that repeats an earlier run of the
// same area (a conversion made twice).
#include <xxhash.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "common/config.h"
#include "common/startup.h"
#include "messages/converters.h"
#include "messages/message_base.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/installation.h"

namespace qlxcheck {

namespace {

using qlx::records::RecordStream;
using qlx::records::SpanReader;

// A header's identity, compared by value only: every field but where its
// text lies and when it entered the base (which differ between two runs of
// one conversion), and its text. The fields' hash seeds the text's.
uint64_t IdentityOf(const qlx::MessageHeaderRecord& h, SpanReader& text) {
  qlx::MessageHeaderRecord key = h;
  key.TextOffset = 0;
  key.EntryDateTime = 0;
  const XXH64_hash_t seed = XXH3_64bits(&key, sizeof key);
  const int64_t offset = h.TextOffset, length = h.TextLength;
  if (offset < 0 || length < 1 || static_cast<uint64_t>(offset + length) > text.size()) return seed;
  const auto at = static_cast<uint64_t>(offset);
  const auto bytes = static_cast<uint64_t>(length);
  if (bytes <= SpanReader::kMostAtOnce) {
    const char* whole = text.View(at, static_cast<size_t>(bytes));
    return whole != nullptr ? XXH3_64bits_withSeed(whole, static_cast<size_t>(bytes), seed) : seed;
  }
  // A text longer than the reader's buffer, in pieces: the same hash.
  std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> state(XXH3_createState(), XXH3_freeState);
  if (state == nullptr) throw std::bad_alloc();
  XXH3_64bits_reset_withSeed(state.get(), seed);
  for (uint64_t done = 0; done < bytes;) {
    const auto n = static_cast<size_t>(std::min<uint64_t>(bytes - done, SpanReader::kMostAtOnce));
    const char* piece = text.View(at + done, n);
    if (piece == nullptr) return seed;
    XXH3_64bits_update(state.get(), piece, n);
    done += n;
  }
  return XXH3_64bits_digest(state.get());
}

// Runs of k >= 2 consecutive headers equal to an earlier run of the area:
// the first record of each identity is kept (at most kRemembered of them,
// so that memory stays bounded in the largest area), and a run grows while
// each next header matches the header after the last match.
class RepeatedRuns {
 public:
  static constexpr size_t kRemembered = 1 << 17;

  RepeatedRuns(std::string file, Findings& findings) : file_(std::move(file)), findings_(findings) {}
  void Add(uint64_t index, uint64_t identity) {
    auto it = first_.find(identity);
    if (it != first_.end() && run_length_ > 0 && it->second == run_earlier_ + run_length_ &&
        it->second < run_start_) {
      ++run_length_;
      return;
    }
    End();
    if (it != first_.end()) {
      run_start_ = index;
      run_earlier_ = it->second;
      run_length_ = 1;
    } else if (first_.size() < kRemembered) {
      first_.emplace(identity, index);
    }
  }
  void End() {
    if (run_length_ >= 2)
      findings_.Add(kind::kRepeatedRun, file_, run_start_,
                    {{"Records", run_length_}, {"FirstRecord", run_start_}, {"RepeatsRecord", run_earlier_}});
    run_length_ = 0;
  }

 private:
  std::string file_;
  Findings& findings_;
  std::unordered_map<uint64_t, uint64_t> first_;
  uint64_t run_start_ = 0, run_earlier_ = 0, run_length_ = 0;
};

void CheckHeaders(const std::string& header_file, const std::string& text_file, Findings& findings) {
  RecordStream headers(sizeof(qlx::MessageHeaderRecord));
  if (!OpenRecords(headers, header_file, findings)) return;
  // Headers whose texts cannot be read are checked all the same, but not
  // compared: without their texts two messages cannot be told apart.
  SpanReader text;
  std::string error;
  const bool texts = text.Open(text_file, error);
  if (!texts)
    findings.Add(kind::kUnreadable, text_file, std::nullopt, Json::object(), "cannot be read: " + error);
  const uint64_t text_size = text.size();
  const std::string text_name = std::filesystem::path(text_file).filename().string();
  RepeatedRuns runs(header_file, findings);
  uint64_t end_of_previous = 0;
  qlx::MessageHeaderRecord h;
  while (headers.Next(h)) {
    const uint64_t k = headers.index() - 1;
    const int64_t offset = h.TextOffset, length = h.TextLength;
    if (offset < 0 || length < 1 || static_cast<uint64_t>(offset + length) > text_size) {
      findings.Add(kind::kTextOutside, header_file, k,
                   {{"TextOffset", offset}, {"TextLength", length}, {"TextFileSize", text_size}},
                   "the header's text lies outside " + text_name);
    } else {
      if (static_cast<uint64_t>(offset) < end_of_previous)
        findings.Add(kind::kTextOrder, header_file, k,
                     {{"TextOffset", offset}, {"PreviousTextEnd", end_of_previous}});
      end_of_previous = static_cast<uint64_t>(offset + length);
    }
    if (texts) runs.Add(k, IdentityOf(h, text));
  }
  runs.End();
}

void CheckArea(const Installation& installation, uint16_t area, bool in_use, Findings& findings) {
  const std::string header_dos = qlx::BoardFileName(installation.config, area, qlx::BoardFileKind::kHeader);
  const std::string text_dos = qlx::BoardFileName(installation.config, area, qlx::BoardFileKind::kText);
  const bool header = FileThere(header_dos), text = FileThere(text_dos);
  // An area without messages has neither file: TORSEMA makes both with the
  // area's first message.
  if (!header && !text) return;
  const std::string header_file = Shown(header_dos), text_file = Shown(text_dos);
  if (!in_use)
    findings.Add(kind::kMessagesWithoutArea, header ? header_file : text_file, std::nullopt,
                 {{"AreaNumber", area}});
  if (!text) {
    findings.Add(kind::kNoTextFile, header_file, std::nullopt, {{"TextFile", Cp437(text_dos)}});
    return;
  }
  if (!header) {
    findings.Add(kind::kNoHeaderFile, text_file, std::nullopt, {{"HeaderFile", Cp437(header_dos)}});
    return;
  }
  CheckHeaders(header_file, text_file, findings);
}

}  // namespace

void CheckMessageBase(const Installation& installation, Findings& findings) {
  const std::string areas_dos = installation.system_path + std::string(qlx::kMessageAreasFile);
  const std::string areas_file = Shown(areas_dos);
  std::vector<bool> in_use(qlx::kMessageAreaFiles, false);
  if (!FileThere(areas_dos)) {
    findings.Add(kind::kNoMessageAreaTable, areas_file, std::nullopt);
  } else {
    RecordStream in(sizeof(qlx::MessageAreaRecord));
    if (OpenRecords(in, areas_file, findings)) {
      // Only the records of areas that hold messages are read; the count
      // comes from the size.
      qlx::MessageAreaRecord r;
      while (in.index() < in_use.size() && in.Next(r))
        in_use[in.index() - 1] = r.AreaType != 4 && r.AreaName.size() > 0;
      if (in.whole_records() != qlx::kMessageAreaRecords)
        findings.Add(kind::kMessageAreaCount, areas_file, std::nullopt, {{"Records", in.whole_records()}},
                     "holds " + std::to_string(in.whole_records()) + " records, not 500");
    }
  }
  for (uint16_t area = 1; area <= qlx::kMessageAreaFiles; ++area)
    CheckArea(installation, area, in_use[area - 1], findings);
}

}  // namespace qlxcheck
