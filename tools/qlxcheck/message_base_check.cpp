// The message base: MESSAGES.QLX, and for each of the 200 areas that hold
// messages its header and text files: every header's text inside the text
// file, in order, and no run of headers that repeats an earlier run of the
// same area (a conversion made twice).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "common/startup.h"
#include "messages/converters.h"
#include "messages/message_base.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/installation.h"

namespace qlxcheck {

namespace {

using qlx::records::RecordStream;

// FNV-1a, 64 bits: a message's identity, compared by value only.
class Hash {
 public:
  void Add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

// A header's identity: every field but where its text lies and when it
// entered the base (which differ between two runs of one conversion), and
// its text.
uint64_t IdentityOf(const qlx::MessageHeaderRecord& h, std::istream& text, uint64_t text_size,
                    std::vector<char>& buffer) {
  qlx::MessageHeaderRecord key = h;
  key.TextOffset = 0;
  key.EntryDateTime = 0;
  Hash hash;
  hash.Add(&key, sizeof key);
  const int64_t offset = h.TextOffset, length = h.TextLength;
  if (offset >= 0 && length > 0 && static_cast<uint64_t>(offset + length) <= text_size) {
    text.clear();
    text.seekg(offset);
    for (int64_t left = length; left > 0;) {
      size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
      text.read(buffer.data(), static_cast<std::streamsize>(n));
      hash.Add(buffer.data(), n);
      left -= static_cast<int64_t>(n);
    }
  }
  return hash.value();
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
  std::ifstream text(text_file, std::ios::binary);
  std::error_code ec;
  const uint64_t text_size = std::filesystem::file_size(text_file, ec);
  const std::string text_name = std::filesystem::path(text_file).filename().string();
  std::vector<char> buffer(1 << 16);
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
    runs.Add(k, IdentityOf(h, text, text_size, buffer));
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
