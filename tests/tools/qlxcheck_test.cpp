// qlxcheck end to end: a clean conversion of the sample board passes
// without a word; each damaged copy of it is reported with the severity,
// file and record of its one fault; an installation that cannot be read
// ends with 2.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/harness/harness.h"
#include "tests/tools/json_lines.h"

namespace {

using tools_test::Json;
using tools_test::JsonLines;
namespace fs = std::filesystem;

// The board in `folder` of `tree` converted with one program of each kind
// (QLX_DRIVE_C maps the drive onto the folder).
harness::RunOptions BoardOptions(const harness::TempTree& tree, const std::string& folder) {
  harness::RunOptions options;
  options.env = {{"QLX_DRIVE_C", tree.path(folder)}, {"QLX", "C:\\QLX"}};
  options.cwd = tree.path(folder);
  return options;
}

void Convert(const harness::TempTree& tree, const std::string& folder, const char* program,
             const std::vector<std::string>& args, const char* input = "") {
  harness::RunOptions options = BoardOptions(tree, folder);
  options.stdin_text = input;
  harness::RunResult r = harness::Run(program, args, options);
  ASSERT_EQ(r.exit_code, 0) << program << "\n" << r;
}

class QlxcheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tree_ = new harness::TempTree;
    harness::RunResult sample = harness::Run("qlxsample", {tree_->path("clean")}, {});
    ASSERT_EQ(sample.exit_code, 0) << sample;
    Convert(*tree_, "clean", "kolvaru", {"C:\\RBBS\\USERS"});
    Convert(*tree_, "clean", "demprif", {"C:\\RA"}, "14\n");
    Convert(*tree_, "clean", "jasprim", {"C:\\RA"});
    Convert(*tree_, "clean", "torsema", {"C:\\RA\\MSGBASE"});
    Convert(*tree_, "clean", "wentiko", {"C:\\MENUS"});
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  static harness::RunResult Check(const std::string& folder, std::vector<std::string> args = {}) {
    return harness::Run("qlxcheck", args, BoardOptions(*tree_, folder));
  }
  // A copy of the clean board to damage, with the files' times: the file
  // lists' dates are checked against them.
  static std::string Copy(const std::string& name) {
    const fs::path from = tree_->path("clean"), to = tree_->path(name);
    fs::copy(from, to, fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(from))
      fs::last_write_time(to / fs::relative(entry.path(), from), entry.last_write_time());
    return name;
  }

  static harness::TempTree* tree_;
};
harness::TempTree* QlxcheckTest::tree_ = nullptr;

TEST_F(QlxcheckTest, CleanConversionReportsNothing) {
  for (bool json : {false, true}) {
    harness::RunResult r =
        Check("clean", json ? std::vector<std::string>{"--json"} : std::vector<std::string>{});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, "") << r;
  }
}

// Each damage leaves exactly one finding, of its severity, file and record.
TEST_F(QlxcheckTest, EachFaultIsReportedWithItsSeverityFileAndRecord) {
  struct Case {
    const char* name;
    std::function<void(const std::string& qlx)> damage;  // on <copy>/QLX
    const char* severity;
    const char* file;  // below QLX
    Json record;
    const char* message;
  };
  auto cut = [](const std::string& path, size_t bytes) {
    fs::resize_file(path, fs::file_size(path) - bytes);
  };
  auto poke = [](const std::string& path, size_t offset, std::string bytes) {
    harness::Bytes b;
    {
      std::ifstream in(path, std::ios::binary);
      b.assign(std::istreambuf_iterator<char>(in), {});
    }
    b.replace(offset, bytes.size(), bytes);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
  };
  const Case cases[] = {
      {"ext_missing", [&](const std::string& q) { cut(q + "/USERS/USERSEXT.BBS", 192); }, "error",
       "USERS/USERSEXT.BBS", 15, "missing extension records"},
      {"name_crc", [&](const std::string& q) { poke(q + "/USERS/USERSEXT.BBS", 3 * 192 + 143, "\x01"); },
       "error", "USERS/USERSEXT.BBS", 3, "NameCrc does not match"},
      // Record 1's TextLength (offset 8) far beyond the text file's end.
      {"past_text",
       [&](const std::string& q) { poke(q + "/MSGS/AREA1/MSGH001.BBS", 186 + 8, "\xFF\xFF\x00\x00"); },
       "error", "MSGS/AREA1/MSGH001.BBS", 1, "lies outside MSGT001.BBS"},
      {"torn_menu",
       [&](const std::string& q) {
         std::ofstream(q + "/MENUS/MAIN.MNU", std::ios::binary | std::ios::app) << "torn";
       },
       "error", "MENUS/MAIN.MNU", 7, "torn last record"},
      {"missing_folder", [&](const std::string& q) { fs::remove_all(q + "/../RA/FILES/GAMES"); }, "error",
       "FILEPATH.QLX", 1, "does not exist"},
      {"missing_file", [&](const std::string& q) { fs::remove(q + "/../RA/FILES/UTILS/readme.txt"); },
       "warning", "FILES/AREA1/FILE001.BBS", 2, "names a file that is not in the area's directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = Copy(c.name);
    c.damage(tree_->path(copy + "/QLX"));
    harness::RunResult r = Check(copy, {"--json"});
    EXPECT_EQ(r.exit_code, std::string(c.severity) == "error" ? 1 : 0) << r;
    std::vector<Json> findings = JsonLines(r.out);
    ASSERT_EQ(findings.size(), 1u) << r;
    EXPECT_EQ(findings[0]["severity"], c.severity);
    EXPECT_EQ(findings[0]["file"], tree_->path(copy + "/QLX/" + c.file));
    EXPECT_EQ(findings[0]["record"], c.record);
    EXPECT_NE(findings[0]["message"].get<std::string>().find(c.message), std::string::npos) << r;
  }
}

// TORSEMA run twice adds every message again: each area with messages gets
// one finding for the run that repeats its first.
TEST_F(QlxcheckTest, DoubledTorsemaRunIsReportedPerArea) {
  const std::string copy = Copy("doubled");
  Convert(*tree_, copy, "torsema", {"C:\\RA\\MSGBASE"});
  harness::RunResult r = Check(copy, {"--json"});
  EXPECT_EQ(r.exit_code, 0) << r;
  std::vector<Json> findings = JsonLines(r.out);
  ASSERT_FALSE(findings.empty()) << r;
  for (const Json& f : findings) {
    EXPECT_EQ(f["severity"], "warning") << f;
    EXPECT_NE(f["message"].get<std::string>().find("repeat an earlier run"), std::string::npos) << f;
    // The second half of the area repeats the first from record 0.
    EXPECT_EQ(f["fields"]["RepeatsRecord"], 0) << f;
    EXPECT_EQ(f["record"], f["fields"]["Records"]) << f;
  }
  EXPECT_EQ(findings[0]["file"], tree_->path(copy + "/QLX/MSGS/AREA1/MSGH001.BBS"));
  EXPECT_EQ(findings[0]["record"], 4);
}

// NEBROFT's list of offline files (size 0, not in the area's directory) is
// one warning for the list, not one per file; the one listed file that
// nebroft found, with its size, is missing from the area's directory.
TEST_F(QlxcheckTest, OfflineFilesAreOneWarningForTheList) {
  const std::string copy = Copy("offline");
  Convert(*tree_, copy, "nebroft", {"C:\\RBBS\\CDROM", "6"});
  harness::RunResult r = Check(copy, {"--json"});
  EXPECT_EQ(r.exit_code, 0) << r;
  std::vector<Json> findings = JsonLines(r.out);
  ASSERT_EQ(findings.size(), 2u) << r;
  const std::string list = tree_->path(copy + "/QLX/FILES/AREA1/FILE006.BBS");
  EXPECT_EQ(findings[0]["file"], list);
  EXPECT_EQ(findings[0]["record"], 3);
  EXPECT_EQ(findings[0]["fields"]["FileName"], "INDEX.TXT");
  EXPECT_EQ(findings[1]["severity"], "warning");
  EXPECT_EQ(findings[1]["file"], list);
  EXPECT_EQ(findings[1]["record"], nullptr);
  EXPECT_EQ(findings[1]["message"], "files of size 0 that are not in the area's directory (offline)");
  EXPECT_EQ(findings[1]["fields"]["OfflineFiles"], 4);
}

TEST_F(QlxcheckTest, TextFormNamesSeverityFileRecordAndFields) {
  const std::string copy = Copy("text_form");
  std::ofstream(tree_->path(copy + "/QLX/MENUS/MAIN.MNU"), std::ios::binary | std::ios::app) << "torn";
  harness::RunResult r = Check(copy);
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out, "error " + tree_->path(copy + "/QLX/MENUS/MAIN.MNU") +
                       " record 7: torn last record: not a whole number of records (Bytes=1397, "
                       "RecordSize=199, BytesAfterLastWholeRecord=4)\n");
  EXPECT_NE(r.err.find("1 error, 0 warnings"), std::string::npos) << r;
}

// The installation is found as the converters find it; one that cannot be
// read ends with 2 and a word on stderr.
TEST_F(QlxcheckTest, FindsTheInstallationOrEndsWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int exit_code;
    std::string err;
  };
  const std::string board = tree_->path("clean");
  const Case cases[] = {
      {{board + "/QLX"}, {{"QLX_DRIVE_C", board}}, 0, "0 errors, 0 warnings"},
      {{"C:\\QLX"}, {{"QLX_DRIVE_C", board}}, 0, "0 errors"},
      {{}, {{"QLX_DRIVE_C", board}, {"QLX", "C:\\QLX"}}, 0, "0 errors"},
      {{board}, {}, 2, "no CONFIG.QLX in"},
      {{board + "/QLX"},
       {},
       2,
       "qlxcheck: cannot read the installation: MenuPath C:\\QLX\\MENUS\\ of " + board +
           "/QLX/CONFIG.QLX: drive C: is not mapped: set QLX_DRIVE_C\n"},
      {{"C:\\QLX"},
       {},
       2,
       "qlxcheck: system directory not found: C:\\QLX\\ (drive C: is not mapped: set QLX_DRIVE_C)\n"},
      {{board + "/NOSUCH"}, {}, 2, "not found"},
      {{"--frobnicate"}, {}, 2, "--frobnicate"},
  };
  for (const Case& c : cases) {
    harness::RunOptions options;
    options.env = c.env;
    options.cwd = tree_->root();
    harness::RunResult r = harness::Run("qlxcheck", c.args, options);
    EXPECT_EQ(r.exit_code, c.exit_code) << r;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r;
  }
}

}  // namespace
