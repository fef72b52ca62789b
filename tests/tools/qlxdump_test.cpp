// qlxdump end to end, on the files the converters write from the sample
// installation: both output forms, the name rules, and the files it must
// report instead of showing.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/harness/harness.h"
#include "tests/tools/json_lines.h"

namespace {

using tools_test::Json;
using tools_test::JsonLines;

// The sample board converted once for every test of the suite: its users by
// KOLVARU, its file base by DEMPRIF and GRINTAL, its messages by JASPRIM and
// TORSEMA, its menus by WENTIKO.
class QlxdumpTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The board must exist before a converter can
  // read it, so the sample program comes first. The ASSERT macros leave the function at the first
  // failure, which works because it returns void, and a later step then does not run on a
  // half-made board.
  static void SetUpTestSuite() {
    tree_ = new harness::TempTree;
    harness::RunOptions options;
    harness::RunResult sample = harness::Run("qlxsample", {tree_->path("board")}, options);
    ASSERT_EQ(sample.exit_code, 0) << sample;
    // Set after the sample run, which takes its target as a plain Linux path. With drive C: mapped
    // to the board folder, C:\QLX leads to board/QLX, the folder that Qlx() below points into.
    options.env = {{"QLX_DRIVE_C", tree_->path("board")}, {"QLX", "C:\\QLX"}};
    options.cwd = tree_->path("board");
    struct Step {
      const char* program;
      std::vector<std::string> args;
      const char* input;
    };
    const Step steps[] = {
        {"kolvaru", {"C:\\RBBS\\USERS"}, ""},      {"demprif", {"C:\\RA"}, "14\n"},
        {"grintal", {"C:\\RBBS\\MASTER.DIR"}, ""}, {"jasprim", {"C:\\RA"}, ""},
        {"torsema", {"C:\\RA\\MSGBASE"}, ""},      {"wentiko", {"C:\\MENUS"}, ""},
    };
    for (const Step& s : steps) {
      // The same options serve every step, so the input is replaced each time, also by an empty
      // text; otherwise the line meant for demprif would reach the programs after it.
      options.stdin_text = s.input;
      harness::RunResult r = harness::Run(s.program, s.args, options);
      ASSERT_EQ(r.exit_code, 0) << s.program << "\n" << r;
    }
  }
  // The suite owns the tree through a raw static pointer. Setting it to null keeps a stale address
  // from being used if the suite is set up again.
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  // Needs the tree that SetUpTestSuite makes, so the case tables that call it have to stay inside
  // the test bodies; at namespace scope they would be built while the pointer is still null.
  static std::string Qlx(const std::string& relative) { return tree_->path("board/QLX/" + relative); }
  // Runs with default options, without the drive mapping the converters had: the dump is given
  // Linux paths.
  static harness::RunResult Dump(const std::vector<std::string>& args) {
    return harness::Run("qlxdump", args, harness::RunOptions{});
  }
  // The search resumes one character after each hit, so overlapping matches count too: "aa" is
  // found twice in "aaa". The markers the tests look for cannot overlap themselves.
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // One tree for all tests, which may run in any order. A test that needs a damaged or extra file
  // therefore writes it under a folder or name of its own and leaves the converted files as they
  // are.
  static harness::TempTree* tree_;
};
harness::TempTree* QlxdumpTest::tree_ = nullptr;

// One JSON object per record, in file order, with the layout's field names;
// texts in UTF-8, packed dates and DOS date-times as ISO texts (null where a
// field holds no date).
TEST_F(QlxdumpTest, JsonHasOneObjectPerRecordWithTheFieldsOfItsLayout) {
  // The first number is how many records the whole file must give, the second which of them to
  // look at, from 0. The expected value is Json so that one column can hold a text, a number, null
  // or, from a braced list of numbers, an array.
  struct Case {
    const char* file;
    const char* kind;
    size_t records;
    size_t record;
    const char* field;
    Json expected;
  };
  const Case cases[] = {
      {"USERS/USERS.BBS", "UserRecord", 16, 0, "UserName", "SYSOP"},
      {"USERS/USERS.BBS", "UserRecord", 16, 13, "UserName", "MAXWELL PIERCEFIELD ANDERSONNE"},
      {"USERS/USERSEXT.BBS", "UserExtRecord", 16, 1, "LastCallTime", "1992-03-15 14:07:00"},
      {"USERS/USERSEXT.BBS", "UserExtRecord", 16, 0, "Ext105", {1, 0, 5, 0, 10}},
      {"USERS/USERSEXT.BBS", "UserExtRecord", 16, 5, "UserIndex", 5},
      {"FILEPATH.QLX", "FilePathRecord", 400, 0, "DirectoryPath", "C:\\RA\\FILES\\UTILS\\"},
      {"FILEPATH.QLX", "FilePathRecord", 400, 3, "DirectoryPath", ""},
      {"FILES.QLX", "FileAreaRecord", 400, 2, "AreaFlags", {1, 128, 0, 255}},
      {"FILES.QLX", "FileAreaRecord", 400, 399, "AreaNumber", 400},
      {"FILES/AREA1/FILE001.BBS", "FileListRecord", 5, 2, "FileName", "readme.txt"},
      {"FILES/AREA1/FILE001.BBS", "FileListRecord", 5, 2, "FileDate", "2001-06-30"},
      {"FILES/AREA1/FILE002.BBS", "FileListRecord", 4, 1, "FileDate", "2000-02-29"},
      {"FILES/AREA1/FILE010.BBS", "FileListRecord", 4, 3, "FileDate", nullptr},
      {"FILES/AREA1/FILE010.BBS", "FileListRecord", 4, 3, "FileSize", 0},
      {"FILES/FILEABC.QLX", "FileListRecord", 1, 0, "FileName", "ODDBALL.ZIP"},
      {"MESSAGES.QLX", "MessageAreaRecord", 500, 1, "WriteSecurity", 100},
      {"MESSAGES.QLX", "MessageAreaRecord", 500, 499, "AreaType", 4},
      {"MSGS/AREA1/MSGH004.BBS", "MessageHeaderRecord", 4, 0, "WrittenDateTime", "1993-06-15 14:30:00"},
      {"MSGS/AREA1/MSGH004.BBS", "MessageHeaderRecord", 4, 1, "Text", ""},
      {"MSGS/AREA1/MSGH005.BBS", "MessageHeaderRecord", 3, 0, "Subject",
       "Gr\u00FC\u00DFe from the retro crowd"},
      {"MSGS/AREA1/MSGH001.BBS", "MessageHeaderRecord", 4, 0, "Text",
       "Hello all,\rthe board runs on new software from today.\rEnjoy!\r"},
      {"MENUS/MAIN.MNU", "MenuRecord", 7, 0, "DisplayText", "\u2642YMain Menu\u2642O \u2642Z Hollow Creek"},
      {"MENUS/MAIN.MNU", "MenuRecord", 7, 1, "HotKey", "F"},
      {"MENUS/door.mnu", "MenuRecord", 3, 2, "ItemData", "WORDHUNT.BAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " record " + std::to_string(c.record) + " " + c.field);
    harness::RunResult r = Dump({"--json", Qlx(c.file)});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<Json> lines = JsonLines(r.out);
    // Has to be an ASSERT: the rows index the list by record number further down, and a short list
    // would be read past its end.
    ASSERT_EQ(lines.size(), c.records);
    // Checked on every line, not just the one the row names: a number equal to the position shows
    // that no record was skipped, repeated or moved.
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i]["record"], i);
      EXPECT_EQ(lines[i]["kind"], c.kind);
      EXPECT_EQ(lines[i]["file"], Qlx(c.file));
    }
    EXPECT_EQ(lines[c.record][c.field], c.expected);
  }
}

// The text form: a heading per file, a block per record, one line per field
// with its name; reserved fields only where they are not zero.
TEST_F(QlxdumpTest, TextShowsABlockPerRecordWithTheFieldNames) {
  struct Case {
    const char* file;
    const char* heading;
    size_t records;
    std::vector<const char*> lines;  // regular expressions of whole lines
  };
  // The " +" after a field name accepts any width of padding, so realigning the columns breaks
  // nothing here. The patterns are searched in the whole dump, so a line may come from any record
  // of the file.
  const Case cases[] = {
      {"USERS/USERS.BBS",
       "UserRecord, 16 records of 128 bytes",
       16,
       {R"(  UserName +"\[NIGHT OWL\]")", R"(  UserFlags +01 00 80 00)"}},
      {"USERS/USERSEXT.BBS",
       "UserExtRecord, 16 records of 192 bytes",
       16,
       {R"(  NameCrc +0x[0-9A-F]{8})", R"(  Ext126 +FF FF FF FF)"}},
      {"FILES/AREA1/FILE001.BBS",
       "FileListRecord, 5 records of 110 bytes",
       5,
       {R"(  FileName +"readme.txt")", R"(  FileDate +2001-06-30)", R"(  FileSize +1812)",
        R"(  Uploader +"Sysop")"}},
      {"FILES/AREA1/FILE010.BBS",
       "FileListRecord, 4 records of 110 bytes",
       4,
       {R"(  FileDate +no date \(0xFFFF\))"}},
      {"MSGS/AREA1/MSGH004.BBS",
       "MessageHeaderRecord, 4 records of 186 bytes",
       4,
       {R"(  WrittenDateTime +1993-06-15 14:30:00)", R"(  Text:)",
        R"(    \| Line 9 of the long message: .*)"}},
      {"MESSAGES.QLX",
       "MessageAreaRecord, 500 records of 164 bytes",
       500,
       {R"(  MarkChar2 +"\*"  \(0x2A\))"}},
      {"MENUS/MAIN.MNU", "MenuRecord, 7 records of 199 bytes", 7, {R"(  ItemData +"Quilex V1\.00.*")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    harness::RunResult r = Dump({Qlx(c.file)});
    ASSERT_EQ(r.exit_code, 0) << r;
    // The heading has to be the very first line, so the output is cut at its first line break and
    // compared whole, path and record size included.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "== " + Qlx(c.file) + ": " + c.heading);
    // The line break in front ties the marker to the start of a line, so the same words inside a
    // message text or another field do not count. The heading above the first record supplies its
    // line break.
    EXPECT_EQ(Count(r.out, "\n-- record "), c.records);
    EXPECT_EQ(Count(r.out, "\n  Reserved"), 0u) << "every reserved field is 0 here";
    // Each pattern is wrapped so that it must fill a line from start to end: "FileSize +1812" does
    // not accept 18120. The dump is cut to 2000 characters in the failure message because some
    // files have 500 records.
    for (const char* line : c.lines)
      EXPECT_TRUE(std::regex_search(r.out, std::regex("(^|\n)" + std::string(line) + "\n")))
          << line << "\n"
          << r.out.substr(0, 2000);
  }
}

// Equal output includes the heading, so the text file's name must lead to a dump headed by the
// header file's path, MSGH004.BBS.
TEST_F(QlxdumpTest, AMessageAreaIsShownFromEitherOfItsTwoFiles) {
  harness::RunResult by_header = Dump({Qlx("MSGS/AREA1/MSGH004.BBS")});
  harness::RunResult by_text = Dump({Qlx("MSGS/AREA1/MSGT004.BBS")});
  ASSERT_EQ(by_text.exit_code, 0) << by_text;
  EXPECT_EQ(by_text.out, by_header.out);
}

// Zero bytes is a normal state for this file, hence exit code 0 and a remark in the output instead
// of an error.
TEST_F(QlxdumpTest, EmptyLastCombIsShownAsSuch) {
  harness::RunResult r = Dump({Qlx("USERS/LASTCOMB.BBS")});
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_NE(r.out.find("0 bytes (empty, as the converters leave it)"), std::string::npos) << r;
}

// A file that is not a whole number of records shows its whole records,
// then the problem; the other files of the command line are still shown.
TEST_F(QlxdumpTest, TornFileShowsItsWholeRecordsThenTheProblem) {
  struct Case {
    const char* source;
    const char* copy;  // the name keeps the file's kind
    int cut;           // bytes taken off (negative: bytes added)
    size_t record_size;
  };
  // FILE001.BBS has 5 records of 110 bytes, 550 in all; one byte less leaves 549, which is 4 whole
  // records and 109 bytes. MAIN.MNU goes from 1393 to 1195 bytes, 6 records of 199 and a single
  // byte. The negative cut leaves all 500 records whole with 3 bytes behind them.
  const Case cases[] = {
      {"FILES/AREA1/FILE001.BBS", "cut/FILE001.BBS", 1, 110},
      {"USERS/USERS.BBS", "cut/USERS.BBS", 100, 128},
      {"MESSAGES.QLX", "cut/MESSAGES.QLX", -3, 164},
      {"MENUS/MAIN.MNU", "cut/MAIN.MNU", 198, 199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    harness::Bytes bytes = tree_->Read(std::string("board/QLX/") + c.source);
    bytes = c.cut >= 0 ? bytes.substr(0, bytes.size() - c.cut) : bytes + std::string(-c.cut, 'x');
    tree_->Write(c.copy, bytes);
    // Worked out from the changed bytes, so the expected count and message follow from the cut and
    // need no figures of their own in the table.
    const size_t whole = bytes.size() / c.record_size;
    const std::string problem = tree_->path(c.copy) + ": " + std::to_string(bytes.size()) +
                                " bytes is not a whole number of " + std::to_string(c.record_size) +
                                "-byte records (" + std::to_string(whole) + " records and " +
                                std::to_string(bytes.size() % c.record_size) + " bytes more)\n";
    for (bool json : {false, true}) {
      std::vector<std::string> args;
      if (json) args.push_back("--json");
      args.push_back(tree_->path(c.copy));
      args.push_back(Qlx("FILES/FILEABC.QLX"));
      harness::RunResult r = Dump(args);
      EXPECT_EQ(r.exit_code, 1) << r;
      // Compared whole, not searched: the problem is told once, and the sound file that follows
      // adds nothing to standard error. The exit code stays 1 even though that second file is
      // shown.
      EXPECT_EQ(r.err, "qlxdump: " + problem) << r;
      // Keeps what comes before the second file's first output, so that its own record is not
      // counted with those of the torn file. The JSON marker relies on "file" being the first key
      // of each object and on there being no spaces around the colon.
      const std::string shown = r.out.substr(
          0, r.out.find(json ? "{\"file\":\"" + Qlx("FILES/FILEABC.QLX") : "== " + Qlx("FILES/FILEABC.QLX")));
      if (json) {
        EXPECT_EQ(Count(shown, "{\"file\":\"" + tree_->path(c.copy)), whole) << r;
      } else {
        EXPECT_EQ(Count(shown, "\n-- record "), whole) << r;
      }
      // Shows that the run went on to the second file after the problem in the first.
      EXPECT_NE(r.out.find("ODDBALL.ZIP"), std::string::npos) << r;
    }
  }
}

// --records takes the numbers shown (records from 0, lines from 1), --in-use
// what the kind's converter takes (FILES.RA: the named areas with a folder);
// together, the records in use within the range.
TEST_F(QlxdumpTest, RecordsAndInUseChooseWhatIsShown) {
  struct Case {
    std::vector<std::string> options;
    const char* file;  // below the board
    std::vector<int> shown;
  };
  // A range may reach past the end: 398-900 gives the last two of 400 records, and 16- on a file
  // of 16 gives nothing, still with exit code 0. Record 3 of FILEPATH.QLX is missing under
  // --in-use because its path is empty. Records keep their place in the file as number; the
  // selection does not renumber them.
  const Case cases[] = {
      {{"--records", "2-3"}, "QLX/USERS/USERS.BBS", {2, 3}},
      {{"--records", "14"}, "QLX/USERS/USERS.BBS", {14}},
      {{"--records", "14-"}, "QLX/USERS/USERS.BBS", {14, 15}},
      {{"--records", "398-900"}, "QLX/FILEPATH.QLX", {398, 399}},
      {{"--records", "16-"}, "QLX/USERS/USERS.BBS", {}},
      {{"--in-use"}, "QLX/FILEPATH.QLX", {0, 1, 2, 4, 5}},
      {{"--in-use", "--records", "0-3"}, "QLX/FILEPATH.QLX", {0, 1, 2}},
      {{"--in-use"}, "RA/FILES.RA", {0, 1, 2, 3, 5}},
      {{"--in-use", "--records", "5-9"}, "RA/MSGBASE/MSGHDR.BBS", {5, 6, 7, 9}},
      {{"--in-use"}, "RBBS/USERS", {0, 1, 2, 4, 7, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21}},
      {{"--records", "2-3"}, "RBBS/NEW/FILES.BBS", {2, 3}},
      {{"--in-use"}, "RBBS/NEW/FILES.BBS", {3, 4, 5, 6, 7}},
      {{"--in-use", "--records", "1-3"}, "RBBS/MASTER.DIR", {2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.push_back("--json");
    args.push_back(tree_->path(std::string("board/") + c.file));
    SCOPED_TRACE(testing::PrintToString(args));
    harness::RunResult r = Dump(args);
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<int> shown;
    // Record files carry "record" and text files "line"; the inner lookup is the fallback for the
    // outer one. An object with neither gives -1, which no row expects, so it fails the
    // comparison.
    for (const Json& line : JsonLines(r.out)) shown.push_back(line.value("record", line.value("line", -1)));
    EXPECT_EQ(shown, c.shown);
  }
  // A summary counts what the selection takes.
  harness::RunResult r = Dump({"--summary", "--records", "0-99", tree_->path("board/RA/FILES.RA")});
  // The three counts add up to the 100 records of the range, and the 5 in use are the ones the
  // --in-use row for the same file lists: 0, 1, 2, 3 and 5.
  EXPECT_EQ(r.out, tree_->path("board/RA/FILES.RA") +
                       ": RaFileAreaRecord, 100 records, 5 in use, 1 passed over (no name), 94 passed over "
                       "(unused)\n")
      << r;
}

// --no-text: the headers of both message bases without their texts.
TEST_F(QlxdumpTest, NoTextLeavesTheMessageTextsOut) {
  for (const std::string& file :
       {Qlx("MSGS/AREA1/MSGH001.BBS"), tree_->path("board/RA/MSGBASE/MSGHDR.BBS")}) {
    SCOPED_TRACE(file);
    // The run without the option is the control: it proves that these files do have texts to leave
    // out.
    for (bool no_text : {false, true}) {
      std::vector<std::string> options = {"--json", file};
      if (no_text) options.insert(options.begin(), "--no-text");
      harness::RunResult json = Dump(options);
      ASSERT_EQ(json.exit_code, 0) << json;
      std::vector<Json> lines = JsonLines(json.out);
      ASSERT_FALSE(lines.empty());
      for (const Json& line : lines) {
        EXPECT_EQ(line.contains("Text"), !no_text) << line;
        EXPECT_TRUE(line.contains("Subject")) << line;
      }
      // The same list then serves the text form, with --no-text kept where it was added. The erase
      // relies on --json being present, as it is in both rounds.
      options.erase(std::find(options.begin(), options.end(), "--json"));
      harness::RunResult text = Dump(options);
      EXPECT_EQ(Count(text.out, "\n  Text:\n"), no_text ? 0 : lines.size()) << text;
      EXPECT_EQ(Count(text.out, "\n-- record "), lines.size()) << text;
    }
  }
}

// A folder is the summary of every file in it whose kind its name tells,
// in name order; a message base's pair once, by its headers.
TEST_F(QlxdumpTest, AFolderIsTheSummaryOfItsKnownFiles) {
  struct Case {
    const char* folder;
    std::vector<const char*> files;  // as --summary shows them
  };
  // Subfolders are not entered: RBBS also holds NEW with a FILES.BBS, and QLX holds USERS, MSGS
  // and others, yet none of their files is listed. The MSGT files of AREA1 are left out because
  // their headers stand for them.
  const Case cases[] = {
      {"QLX", {"CONFIG.QLX", "FILEPATH.QLX", "FILES.QLX", "MESSAGES.QLX"}},
      {"QLX/MSGS/AREA1", {"MSGH001.BBS", "MSGH002.BBS", "MSGH003.BBS", "MSGH004.BBS", "MSGH005.BBS"}},
      {"RA/MSGBASE", {"MSGHDR.BBS"}},
      {"RBBS", {"DIR.CAT", "LIDX.DEF", "MASTER.DIR", "USERS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = tree_->path(std::string("board/") + c.folder);
    for (bool json : {false, true}) {
      std::vector<std::string> by_folder = {folder}, by_files = {"--summary"};
      // The comma puts both additions under the one condition, so the two command lines ask for
      // the same form.
      if (json) by_folder.push_back("--json"), by_files.push_back("--json");
      for (const char* f : c.files) by_files.push_back(folder + "/" + f);
      harness::RunResult listed = Dump(by_folder);
      harness::RunResult named = Dump(by_files);
      // Checked before the outputs are compared, because two runs that failed alike could also
      // print the same. The folder's expected output is not written out here; it is whatever
      // --summary gives for the files named one by one.
      ASSERT_EQ(named.exit_code, 0) << named;
      EXPECT_EQ(listed.exit_code, 0) << listed;
      EXPECT_EQ(listed.out, named.out);
    }
  }
}

TEST_F(QlxdumpTest, MessageHeadersWithoutTheirTextAreReported) {
  // A header file alone, and one whose text file is shorter than it says.
  tree_->Write("alone/MSGH004.BBS", tree_->Read("board/QLX/MSGS/AREA1/MSGH004.BBS"));
  harness::RunResult alone = Dump({tree_->path("alone/MSGH004.BBS")});
  EXPECT_EQ(alone.exit_code, 1) << alone;
  EXPECT_NE(alone.err.find("its text file MSGT004.BBS is missing"), std::string::npos) << alone;

  tree_->Write("short/MSGH004.BBS", tree_->Read("board/QLX/MSGS/AREA1/MSGH004.BBS"));
  // Written in lower case on purpose: the text file is found whatever its case, and the message
  // below names it as it stands on disk, not as the header's name would suggest.
  tree_->Write("short/msgt004.bbs", tree_->Read("board/QLX/MSGS/AREA1/MSGT004.BBS").substr(0, 800));
  harness::RunResult cut = Dump({"--json", tree_->path("short/MSGH004.BBS")});
  EXPECT_EQ(cut.exit_code, 1) << cut;
  EXPECT_NE(cut.err.find("record 2 points beyond the end of msgt004.bbs"), std::string::npos) << cut;
  std::vector<Json> lines = JsonLines(cut.out);
  ASSERT_EQ(lines.size(), 4u);
  // Three states are told apart: record 0 lies within the 800 bytes and has its text, record 1 has
  // a text that is empty, and record 2 points past the end, so its key is absent instead of empty.
  // All four headers are still shown.
  EXPECT_TRUE(lines[0].contains("Text"));
  EXPECT_EQ(lines[1]["Text"], "");
  EXPECT_FALSE(lines[2].contains("Text"));
}

TEST_F(QlxdumpTest, RefusesWhatItCannotShow) {
  tree_->Write("board/RA/FILES.OLD", "x");
  tree_->MakeDir("empty");
  // Gives the folder a file whose name tells no kind, so the case is about unknown files and not
  // about a folder with nothing in it.
  tree_->Write("empty/README.TXT", "not a board's file");
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // In these rows, exit code 1 goes with an input that cannot be shown and 2 with a command line
  // that cannot be understood. The row with -3 also shows that a value starting with a dash is
  // taken as the range and refused as such, not read as another option.
  const Case cases[] = {
      {{tree_->path("board/RA/FILES.OLD")}, 1, "not a file of a known kind"},
      {{Qlx("USERS/NOSUCH.BBS")}, 1, "no such file"},
      {{tree_->path("empty")}, 1, "holds no file of a known kind"},
      {{"-"}, 1, "standard input needs --type"},
      {{}, 2, "file is required"},
      {{"--xml", Qlx("FILES.QLX")}, 2, "--xml"},
      {{"--type", "nope", Qlx("FILES.QLX")}, 2, "unknown kind nope"},
      {{"--records", "3-1", Qlx("FILES.QLX")}, 2, "--records 3-1: the range ends before it begins"},
      {{"--records", "-3", Qlx("FILES.QLX")}, 2, "--records -3: a range is N, N-M or N-"},
      {{"--records", "1-2x", Qlx("FILES.QLX")}, 2, "--records 1-2x: a range is"},
  };
  for (const Case& c : cases) {
    harness::RunResult r = Dump(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r;
    // A refusal leaves standard output empty, so a program reading the dump gets no part of a
    // result.
    EXPECT_EQ(r.out, "") << r;
  }
}

}  // namespace
