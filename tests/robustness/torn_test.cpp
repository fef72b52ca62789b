// Record files that a killed run (or a machine that went down) left ending
// inside a record, or with headers whose text never reached the disk: the
// converters that extend such files start behind their last whole record,
// say so in one line on stderr, and append in line with the records before.
// Whole records stay as they are, whatever a header's text claims.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"
#include "tests/messages/hudson_base.h"
#include "tests/robustness/robustness.h"

namespace robustness {
namespace {

using harness::Installation;
using harness::RunResult;

// Two messages into area 1; its text file holds "one\r\0two\r\0".
void TwoMessages(Installation& q) {
  messages_test::HudsonBase base;
  messages_test::HudsonMessage m;
  m.subject = "First";
  m.blocks = {"one\r"};
  base.Add(m);
  m.subject = "Second";
  m.blocks = {"two\r"};
  base.Add(m);
  base.Write(q.tree, "HUDSON");
}

// Three lines: A and C to area 1, B to the list to be renamed, FILEABC.QLX.
void ThreeLines(Installation& q) {
  std::string b = MasterLine("B.ZIP", 2, "b", 0);
  b.replace(76, 3, "ABC");
  q.tree.Write("RBBS/MASTER.DIR", MasterLine("A.ZIP", 1, "a", 1) + "\r\n" + b + "\r\n" +
                                      MasterLine("C.ZIP", 3, "c", 1) + "\r\n");
}

// "Subject=text" for each header of the area, the text as stored (with its
// 0 byte), or what stands where a header points outside the text file.
std::vector<std::string> Messages(const Installation& q) {
  const Bytes text = q.tree.Read("QLX/MSGS/AREA1/MSGT001.BBS");
  std::vector<std::string> messages;
  for (const Bytes& h :
       harness::Records(q.tree.Read("QLX/MSGS/AREA1/MSGH001.BBS"), messages_test::kHeaderSize))
    messages.push_back(harness::CountedText(h, 113) + "=" + messages_test::TextOf(h, text));
  return messages;
}

std::vector<std::string> Names(const Installation& q, const std::string& list) {
  std::vector<std::string> names;
  for (const auto& e : filebases_test::ListEntries(q.tree.Read(list))) names.push_back(e.name);
  return names;
}

const std::string kHeaders = "QLX/MSGS/AREA1/MSGH001.BBS";
const std::string kText = "QLX/MSGS/AREA1/MSGT001.BBS";
const std::string kList = "QLX/FILES/AREA1/FILE001.BBS";
const std::string kRename = "QLX/FILES/FILEABC.QLX";

// The DOS path of a target as the program names it: the configured base
// folder (ending in a backslash), then the rest with backslashes.
std::string DosPath(const Installation& q, const std::string& relative) {
  const std::string base = relative.substr(0, relative.find('/', 4));  // QLX/MSGS or QLX/FILES
  std::string rest = relative.substr(base.size() + 1);
  for (char& c : rest)
    if (c == '/') c = '\\';
  return q.tree.path(base) + "\\" + rest;
}

// The whole records at the start of a file.
Bytes WholePart(const Bytes& file, size_t record_size) {
  return file.substr(0, file.size() - file.size() % record_size);
}

struct Cut {
  std::string file;
  uint64_t size;  // truncated or extended (with zeros) to this many bytes
};

// A second run over a base whose first run was torn. Messages: area 1's
// "Subject=text" list; file lists: the names in FILE001.BBS, then "|",
// then those in FILEABC.QLX.
TEST(TornRecordFile, IsCutBackToItsLastWholeRecordBeforeTheRunAppends) {
  const struct {
    std::string name;
    bool messages;  // TORSEMA with two messages; else GRINTAL with three lines
    std::vector<Cut> cuts;
    std::string cut_back;  // the file the run cuts back, "" for none
    std::string note;      // what the line says of it, up to the sizes
    std::vector<std::string> after;
  } cases[] = {
      {"a header cut short",
       true,
       {{kHeaders, 296}},
       kHeaders,
       "ended inside a record: cut back from 296 to 186 bytes.",
       {"First=one\r" + Bytes(1, '\0'), "First=one\r" + Bytes(1, '\0'), "Second=two\r" + Bytes(1, '\0')}},
      // The second header stays: its text, cut short, now runs on into
      // the first new text, which follows the old text's end.
      {"a header whose text was cut short",
       true,
       {{kText, 7}},
       "",
       "",
       {"First=one\r" + Bytes(1, '\0'), "Second=twone", "First=one\r" + Bytes(1, '\0'),
        "Second=two\r" + Bytes(1, '\0')}},
      {"both at once",
       true,
       {{kText, 7}, {kHeaders, 400}},
       kHeaders,
       "ended inside a record: cut back from 400 to 372 bytes.",
       {"First=one\r" + Bytes(1, '\0'), "Second=twone", "First=one\r" + Bytes(1, '\0'),
        "Second=two\r" + Bytes(1, '\0')}},
      // Killed between a text and its header: the text stays, unreferenced.
      {"a text without its header",
       true,
       {{kHeaders, 186}},
       "",
       "",
       {"First=one\r" + Bytes(1, '\0'), "First=one\r" + Bytes(1, '\0'), "Second=two\r" + Bytes(1, '\0')}},
      {"an area's file list cut short",
       false,
       {{kList, 160}},
       kList,
       "ended inside a record: cut back from 160 to 110 bytes.",
       {"A.ZIP", "A.ZIP", "C.ZIP", "|", "B.ZIP", "B.ZIP"}},
      {"a list to be renamed cut short",
       false,
       {{kRename, 50}},
       kRename,
       "ended inside a record: cut back from 50 to 0 bytes.",
       {"A.ZIP", "C.ZIP", "A.ZIP", "C.ZIP", "|", "B.ZIP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation q;
    if (c.messages) TwoMessages(q);
    else ThreeLines(q);
    const std::vector<std::string> args = {c.messages ? q.tree.path("HUDSON")
                                                      : q.tree.path("RBBS/MASTER.DIR")};
    const std::string program = c.messages ? "torsema" : "grintal";
    RunResult first = q.Run(program, args);
    ASSERT_EQ(first.exit_code, 0) << first;
    for (const Cut& cut : c.cuts) std::filesystem::resize_file(q.tree.path(cut.file), cut.size);
    const Bytes old_headers = c.messages ? WholePart(q.tree.Read(kHeaders), messages_test::kHeaderSize) : "";

    RunResult second = q.Run(program, args);
    EXPECT_EQ(second.exit_code, 0) << second;
    std::string expected_err;
    if (!c.cut_back.empty()) {
      expected_err =
          program + ": " + DosPath(q, c.cut_back) + " (" + q.tree.path(c.cut_back) + ") " + c.note + "\n";
    }
    // The note comes before the run's summary, its last line.
    const size_t summary = second.err.rfind('\n', second.err.size() - 2) + 1;
    EXPECT_EQ(second.err.substr(0, summary), expected_err) << second;
    EXPECT_EQ(second.err.rfind(std::string(program) + ": ", summary), summary) << second;
    std::vector<std::string> after;
    if (c.messages) {
      after = Messages(q);
      const Bytes headers = q.tree.Read(kHeaders);
      EXPECT_EQ(headers.substr(0, old_headers.size()), old_headers);
      CheckArea(headers.substr(old_headers.size()), q.tree.Read(kText));
    } else {
      after = Names(q, kList);
      after.push_back("|");
      for (const std::string& name : Names(q, kRename)) after.push_back(name);
    }
    EXPECT_EQ(after, c.after);
  }
}

// What the kill test has checked of each file: its whole records, which
// no later run may change, and for a file list the line whose record may
// come next (besides the first line of a new run).
struct Checked {
  std::map<std::string, Bytes> whole;
  std::map<std::string, int> next;
};

// The records of a file that are new since the last check, after checking
// that those before stand unchanged. Counts the file in `torn` when it ends
// inside a record (a kill stops a write at a page boundary); `whole`
// requires that it does not.
Bytes NewWholeRecords(const Installation& q, const std::string& file, size_t record_size, bool whole,
                      Checked& checked, int& torn) {
  const Bytes now = q.tree.Read(file);
  torn += now.size() % record_size != 0;
  if (whole) {
    EXPECT_EQ(now.size() % record_size, 0u) << file;
  }
  Bytes& before = checked.whole[file];
  EXPECT_EQ(now.compare(0, before.size(), before), 0) << file << ": records checked before have changed";
  Bytes added = WholePart(now, record_size).substr(std::min(before.size(), now.size()));
  before = WholePart(now, record_size);
  return added;
}

// A state check of the kill test; returns the files ending inside a record.
using StateCheck = int (*)(const Installation& q, bool whole, Checked& checked);

int MessageAreasCheck(const Installation& q, bool whole, Checked& checked) {
  int torn = 0;
  for (const char* n : {"001", "002", "003"}) {
    const std::string h = std::string("QLX/MSGS/AREA1/MSGH") + n + ".BBS";
    if (!q.tree.Exists(h)) continue;
    const size_t first = checked.whole[h].size() / messages_test::kHeaderSize;
    NewWholeRecords(q, h, messages_test::kHeaderSize, whole, checked, torn);
    SCOPED_TRACE(h);
    CheckArea(checked.whole[h], q.tree.Read(std::string("QLX/MSGS/AREA1/MSGT") + n + ".BBS"), first);
  }
  return torn;
}

constexpr int kKillLines = 1500;
const char* const kKillLists[] = {"QLX/FILES/AREA1/FILE001.BBS", "QLX/FILES/AREA1/FILE002.BBS",
                                  "QLX/FILES/FILE999.QLX"};
const int kKillCategories[] = {1, 2, 999};

// Line i goes to category i mod 3 and names the file F<i>.ZIP.
void ManyLines(Installation& q) {
  std::string master;
  for (int i = 0; i < kKillLines; ++i)
    master += MasterLine("F" + std::to_string(i) + ".ZIP", i, "a file", kKillCategories[i % 3]) + "\r\n";
  q.tree.Write("RBBS/MASTER.DIR", master);
}

// Each run appends the lines of a category in order, from the first on.
int FileListsCheck(const Installation& q, bool whole, Checked& checked) {
  int torn = 0;
  for (int c = 0; c < 3; ++c) {
    const std::string list = kKillLists[c];
    if (!q.tree.Exists(list)) continue;
    SCOPED_TRACE(list);
    int& next = checked.next.try_emplace(list, c).first->second;
    for (const auto& e : filebases_test::ListEntries(
             NewWholeRecords(q, list, filebases_test::kListRecord, whole, checked, torn))) {
      if (e.name != "F" + std::to_string(c) + ".ZIP" && e.name != "F" + std::to_string(next) + ".ZIP") {
        ADD_FAILURE() << e.name << " out of line";
        break;
      }
      next = std::stoi(e.name.substr(1)) + 3;
    }
  }
  return torn;
}

struct KillCase {
  std::string program;
  void (*prepare)(Installation&);
  std::string source;
  std::vector<std::string> watched;  // a kill comes while one of these grows
  size_t record_size;                // of the watched files
  StateCheck check;
};

// The whole records of the watched files, in bytes.
uint64_t WholeBytes(const Installation& q, const KillCase& c) {
  uint64_t bytes = 0;
  for (const std::string& w : c.watched)
    if (q.tree.Exists(w)) bytes += q.tree.Size(w) - q.tree.Size(w) % c.record_size;
  return bytes;
}

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.program; }

class KilledWhileWriting : public ::testing::TestWithParam<KillCase> {};

// Runs killed at random moments of their writes: what each leaves is whole
// records in line, every header's text all there, and at most the start of
// one more record; the next run starts behind the whole records, and a run
// to its end leaves every file whole, naming each file it cut back. A kill
// has landed when it ended a run before the run had added all it adds:
// most of them must, or the test has checked finished runs.
TEST_P(KilledWhileWriting, LeavesWholeRecordsAndTheNextRunAWholeBase) {
  constexpr int kKills = 24;
  const KillCase& c = GetParam();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  Installation q;
  for (const char* dir : {"QLX/MSGS/AREA1", "QLX/FILES/AREA1"}) q.tree.MakeDir(dir);
  c.prepare(q);
  q.WriteConfig();
  const std::vector<std::string> args = {q.tree.path(c.source)};
  RunResult full = harness::Run(c.program, args, q.Options());
  ASSERT_EQ(full.exit_code, 0) << full;
  std::vector<uint64_t> growth;  // what a run adds to each watched file
  for (const std::string& w : c.watched) growth.push_back(q.tree.Size(w));
  const uint64_t run_adds = WholeBytes(q, c);
  Checked checked;
  int landed = 0, torn = 0, torn_now = 0;
  for (int k = 0; k < kKills && !HasFailure(); ++k) {
    const size_t w = std::uniform_int_distribution<size_t>(0, c.watched.size() - 1)(random);
    const uint64_t at =
        q.tree.Size(c.watched[w]) + std::uniform_int_distribution<uint64_t>(1, growth[w])(random);
    SCOPED_TRACE("killed at " + std::to_string(at) + " bytes of " + c.watched[w]);
    const uint64_t whole_before = WholeBytes(q, c);
    const int status = RunAndKillWhenGrown(harness::ProgramPath(c.program), args, q.Options(),
                                           q.tree.path(c.watched[w]), at);
    landed +=
        WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && WholeBytes(q, c) < whole_before + run_adds;
    torn_now = c.check(q, false, checked);
    torn += torn_now;
  }
  RunResult last = q.Run(c.program, args);
  EXPECT_EQ(last.exit_code, 0) << last;
  c.check(q, true, checked);
  // A note per torn file, then the run's summary.
  int lines = 0;
  const std::string summary_start = std::string(c.program) + ": ";
  for (size_t at = 0, end; (end = last.err.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = last.err.substr(at, end - at);
    if (end + 1 == last.err.size() && line.rfind(summary_start, 0) == 0) break;
    EXPECT_NE(line.find(": cut back from "), std::string::npos) << last.err;
    ++lines;
  }
  EXPECT_EQ(lines, torn_now) << last.err;
  EXPECT_GE(landed, kKills / 2) << "runs killed before they had written all";
  std::cout << c.program << ": " << landed << " of " << kKills << " runs killed while writing; " << torn
            << " times a file was found ending inside a record\n";
}

INSTANTIATE_TEST_SUITE_P(
    Extenders, KilledWhileWriting,
    ::testing::Values(KillCase{"torsema",
                               [](Installation& q) { WriteHudsonBase(q.tree, "HUDSON", 3000, 1); },
                               "HUDSON",
                               {"QLX/MSGS/AREA1/MSGH001.BBS", "QLX/MSGS/AREA1/MSGH002.BBS",
                                "QLX/MSGS/AREA1/MSGH003.BBS"},
                               messages_test::kHeaderSize,
                               MessageAreasCheck},
                      KillCase{"grintal",
                               ManyLines,
                               "RBBS/MASTER.DIR",
                               {kKillLists, kKillLists + 3},
                               filebases_test::kListRecord,
                               FileListsCheck}),
    [](const ::testing::TestParamInfo<KillCase>& test) { return test.param.program; });

}  // namespace
}  // namespace robustness
