// Record files that a killed run (or a machine that went down) left ending
// inside a record, or with headers whose text never reached the disk: the
// converters that extend such files start behind their last whole record,
// say so in one line on stderr, and append in line with the records before.
#include <filesystem>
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
  q.tree.Write("RBBS/MASTER.DIR",
               MasterLine("A.ZIP", 1, "a", 1) + "\r\n" + b + "\r\n" + MasterLine("C.ZIP", 3, "c", 1) + "\r\n");
}

// "Subject=text" for each header of the area, the text as stored (with its
// 0 byte), or what stands where a header points outside the text file.
std::vector<std::string> Messages(const Installation& q) {
  const Bytes text = q.tree.Read("QLX/MSGS/AREA1/MSGT001.BBS");
  std::vector<std::string> messages;
  for (const Bytes& h : harness::Records(q.tree.Read("QLX/MSGS/AREA1/MSGH001.BBS"), messages_test::kHeaderSize))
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
      {"a header whose text was cut short",
       true,
       {{kText, 7}},
       kHeaders,
       "ended in 1 header whose text goes beyond the end of %TEXT%: cut back from 372 to 186 bytes.",
       {"First=one\r" + Bytes(1, '\0'), "First=one\r" + Bytes(1, '\0'), "Second=two\r" + Bytes(1, '\0')}},
      {"both at once",
       true,
       {{kText, 7}, {kHeaders, 400}},
       kHeaders,
       "ended inside a record and in 1 header whose text goes beyond the end of %TEXT%: cut back from 400 "
       "to 186 bytes.",
       {"First=one\r" + Bytes(1, '\0'), "First=one\r" + Bytes(1, '\0'), "Second=two\r" + Bytes(1, '\0')}},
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
    const std::vector<std::string> args = {c.messages ? q.tree.path("HUDSON") : q.tree.path("RBBS/MASTER.DIR")};
    const std::string program = c.messages ? "torsema" : "grintal";
    RunResult first = q.Run(program, args);
    ASSERT_EQ(first.exit_code, 0) << first;
    for (const Cut& cut : c.cuts) std::filesystem::resize_file(q.tree.path(cut.file), cut.size);

    RunResult second = q.Run(program, args);
    EXPECT_EQ(second.exit_code, 0) << second;
    std::string expected_err;
    if (!c.cut_back.empty()) {
      std::string note = c.note;
      if (size_t at = note.find("%TEXT%"); at != std::string::npos) note.replace(at, 6, DosPath(q, kText));
      expected_err = DosPath(q, c.cut_back) + " (" + q.tree.path(c.cut_back) + ") " + note + "\n";
    }
    EXPECT_EQ(second.err, expected_err);
    std::vector<std::string> after;
    if (c.messages) {
      after = Messages(q);
      CheckArea(q.tree.Read(kHeaders), q.tree.Read(kText));
    } else {
      after = Names(q, kList);
      after.push_back("|");
      for (const std::string& name : Names(q, kRename)) after.push_back(name);
    }
    EXPECT_EQ(after, c.after);
  }
}

}  // namespace
}  // namespace robustness
