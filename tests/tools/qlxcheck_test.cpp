// qlxcheck end to end: a clean conversion of the sample board passes
// without a word; each damaged copy of it is reported with the severity,
// file and record of its one fault; an installation that cannot be read
// ends with 2.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/harness/harness.h"
#include "tests/harness/terminal_run.h"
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

// Every kind of finding, each from one damage of the clean board: it is
// reported with its kind, severity, file and record, and leads somewhere
// (its next step). Most damages leave that one finding alone.
TEST_F(QlxcheckTest, EachKindOfFindingIsReportedWithItsNextStep) {
  struct Case {
    const char* kind;
    std::function<void(const std::string& qlx, const std::string& copy)> damage;  // qlx: <copy>/QLX
    const char* severity;
    std::string file;  // below QLX
    Json record;
    const char* message;
    bool alone = true;  // the damage's only finding
    bool needs_permissions = false;
  };
  auto cut = [](const std::string& path, size_t bytes) {
    fs::resize_file(path, fs::file_size(path) - bytes);
  };
  auto append = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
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
  const std::string list = "FILES/AREA1/FILE001.BBS";  // readme.txt is its record 2
  const std::string header = "MSGS/AREA1/MSGH001.BBS";
  const Case cases[] = {
      {"no-directory", [&](const std::string& q, auto) { fs::remove_all(q + "/MENUS"); }, "error",
       "CONFIG.QLX", 0, "MenuPath names no existing directory"},
      {"unreadable",
       [&](const std::string& q, auto) { fs::permissions(q + "/MENUS/MAIN.MNU", fs::perms::none); }, "error",
       "MENUS/MAIN.MNU", nullptr, "cannot be read", true, true},
      {"torn-record", [&](const std::string& q, auto) { append(q + "/MENUS/MAIN.MNU", "torn"); }, "error",
       "MENUS/MAIN.MNU", 7, "torn last record"},
      {"no-file-area-table", [&](const std::string& q, auto) { fs::remove(q + "/FILES.QLX"); }, "error",
       "FILES.QLX", nullptr, "missing", false},
      {"file-area-count",
       [&](const std::string& q, auto) { append(q + "/FILES.QLX", std::string(54, '\0')); }, "error",
       "FILES.QLX", nullptr, "holds 401 records, not 400"},
      {"area-number", [&](const std::string& q, auto) { poke(q + "/FILES.QLX", 54 + 34, "\x09"); }, "error",
       "FILES.QLX", 1, "AreaNumber is not"},
      {"path-number", [&](const std::string& q, auto) { poke(q + "/FILES.QLX", 36, "\xE7\x03"); }, "error",
       "FILES.QLX", 0, "PathNumber names no FILEPATH.QLX record"},
      {"no-area-directory", [&](const std::string& q, auto) { fs::remove_all(q + "/../RA/FILES/GAMES"); },
       "error", "FILEPATH.QLX", 1, "does not exist"},
      {"list-without-area",
       [&](const std::string& q, auto) { fs::copy_file(q + "/" + list, q + "/FILES/AREA1/FILE010.BBS"); },
       "warning", "FILES/AREA1/FILE010.BBS", nullptr, "file list of an area that FILES.QLX does not define"},
      {"file-not-there", [&](const std::string& q, auto) { fs::remove(q + "/../RA/FILES/UTILS/readme.txt"); },
       "warning", list, 2, "names a file that is not in the area's directory"},
      {"file-size", [&](const std::string& q, auto) { poke(q + "/" + list, 2 * 110 + 64, "\x01"); },
       "warning", list, 2, "FileSize differs"},
      {"file-date", [&](const std::string& q, auto) { poke(q + "/" + list, 2 * 110 + 68, "\x21"); },
       "warning", list, 2, "FileDate differs"},
      {"offline-files",
       [&](const std::string& q, auto) {
         fs::remove(q + "/../RA/FILES/UTILS/readme.txt");
         poke(q + "/" + list, 2 * 110 + 64, std::string(4, '\0'));
       },
       "warning", list, nullptr, "(offline)"},
      {"list-to-rename",
       [&](const std::string& q, auto) { append(q + "/FILES/FILE900.QLX", std::string(110, ' ')); },
       "warning", "FILES/FILE900.QLX", nullptr, "still to be renamed"},
      {"no-user-base",
       [&](const std::string& q, auto) {
         fs::remove(q + "/USERS/USERS.BBS");
         fs::remove(q + "/USERS/USERSEXT.BBS");
       },
       "warning", "USERS", nullptr, "no user base"},
      {"empty-user-name",
       [&](const std::string& q, auto) { poke(q + "/USERS/USERS.BBS", 0, std::string(1, '\0')); }, "warning",
       "USERS/USERS.BBS", 0, "empty UserName", false},
      {"name-crc",
       [&](const std::string& q, auto) { poke(q + "/USERS/USERSEXT.BBS", 3 * 192 + 143, "\x01"); }, "error",
       "USERS/USERSEXT.BBS", 3, "NameCrc does not match"},
      {"user-index",
       [&](const std::string& q, auto) { poke(q + "/USERS/USERSEXT.BBS", 2 * 192 + 147, "\x63"); }, "error",
       "USERS/USERSEXT.BBS", 2, "UserIndex does not run on"},
      {"missing-extension-records", [&](const std::string& q, auto) { cut(q + "/USERS/USERSEXT.BBS", 192); },
       "error", "USERS/USERSEXT.BBS", 15, "missing extension records"},
      {"missing-user-records", [&](const std::string& q, auto) { cut(q + "/USERS/USERS.BBS", 128); }, "error",
       "USERS/USERS.BBS", 15, "missing user records"},
      {"no-message-area-table", [&](const std::string& q, auto) { fs::remove(q + "/MESSAGES.QLX"); }, "error",
       "MESSAGES.QLX", nullptr, "missing", false},
      {"message-area-count",
       [&](const std::string& q, auto) { append(q + "/MESSAGES.QLX", std::string(164, '\0')); }, "error",
       "MESSAGES.QLX", nullptr, "holds 501 records, not 500"},
      {"messages-without-area", [&](const std::string& q, auto) { poke(q + "/MESSAGES.QLX", 62, "\x04"); },
       "warning", header, nullptr, "messages of an area that MESSAGES.QLX does not define"},
      {"no-text-file", [&](const std::string& q, auto) { fs::remove(q + "/MSGS/AREA1/MSGT001.BBS"); },
       "error", header, nullptr, "its text file is missing"},
      {"no-header-file", [&](const std::string& q, auto) { fs::remove(q + "/" + header); }, "warning",
       "MSGS/AREA1/MSGT001.BBS", nullptr, "a text file without its header file"},
      // Record 1's TextLength (offset 8) far beyond the text file's end.
      {"text-outside",
       [&](const std::string& q, auto) { poke(q + "/" + header, 186 + 8, "\xFF\xFF\x00\x00"); }, "error",
       header, 1, "lies outside MSGT001.BBS"},
      // Record 1's TextOffset (offset 4) back to the first text.
      {"text-order",
       [&](const std::string& q, auto) { poke(q + "/" + header, 186 + 4, std::string(4, '\0')); }, "error",
       header, 1, "overlaps or precedes"},
      {"repeated-run",
       [&](auto, const std::string& copy) { Convert(*tree_, copy, "torsema", {"C:\\RA\\MSGBASE"}); },
       "warning", header, 4, "repeat an earlier run", false},
      {"no-menu-header", [&](const std::string& q, auto) { fs::resize_file(q + "/MENUS/MAIN.MNU", 0); },
       "error", "MENUS/MAIN.MNU", nullptr, "no header record"},
      {"menu-signature", [&](const std::string& q, auto) { poke(q + "/MENUS/MAIN.MNU", 99 + 1, "X"); },
       "error", "MENUS/MAIN.MNU", 0, "lacks the Quilex signature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    if (c.needs_permissions && harness::PermissionsBypassed()) continue;
    const std::string copy = Copy(c.kind);
    c.damage(tree_->path(copy + "/QLX"), copy);
    harness::RunResult r = Check(copy, {"--json"});
    std::vector<Json> findings = JsonLines(r.out);
    const bool errors =
        std::any_of(findings.begin(), findings.end(), [](const Json& f) { return f["severity"] == "error"; });
    EXPECT_EQ(r.exit_code, errors ? 1 : 0) << r;
    if (c.alone) {
      EXPECT_EQ(findings.size(), 1u) << r;
    }
    auto found =
        std::find_if(findings.begin(), findings.end(), [&](const Json& f) { return f["kind"] == c.kind; });
    ASSERT_NE(found, findings.end()) << r;
    const Json& f = *found;
    EXPECT_EQ(f["severity"], c.severity);
    EXPECT_EQ(f["file"], tree_->path(copy + "/QLX/" + c.file));
    EXPECT_EQ(f["record"], c.record);
    EXPECT_NE(f["message"].get<std::string>().find(c.message), std::string::npos) << r;
    for (const Json& each : findings) EXPECT_FALSE(each.value("next", "").empty()) << each;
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

// A line per finding, and after the first of each kind its next step.
TEST_F(QlxcheckTest, TextFormNamesSeverityFileRecordFieldsAndTheNextStep) {
  const std::string copy = Copy("text_form");
  std::ofstream(tree_->path(copy + "/QLX/MENUS/MAIN.MNU"), std::ios::binary | std::ios::app) << "torn";
  harness::RunResult r = Check(copy);
  EXPECT_EQ(r.exit_code, 1) << r;
  const std::vector<Json> json = JsonLines(Check(copy, {"--json"}).out);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(r.out, "error " + tree_->path(copy + "/QLX/MENUS/MAIN.MNU") +
                       " record 7: torn last record: not a whole number of records (Bytes=1397, "
                       "RecordSize=199, BytesAfterLastWholeRecord=4)\n  next: " +
                       json[0]["next"].get<std::string>() + "\n");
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

// Linux names are whatever the copy left on disk, record texts code page
// 437: the JSON holds both as UTF-8 that a strict reader takes (nothing
// replaced), with a name's own bytes beside it where it had to be
// transcoded.
TEST_F(QlxcheckTest, JsonIsValidUtf8WhateverTheNamesHold) {
  struct Case {
    const char* name;
    const char* board;        // the board's folder: its Linux name
    const char* menu_path;    // CONFIG.QLX's MenuPath, code page 437
    const char* menu_folder;  // the menus' folder on disk, below QLX (none: not made)
    const char* key;          // the name as JSON shows it: the file, or a field
    std::string shown;        // ... its UTF-8 text, from the board's folder on
  };
  const Case cases[] = {
      // A menu folder M<0x9A>SIK (Ü in code page 437), one of its menus torn.
      {"cp437_folder", "cp437_folder", "C:\\QLX\\M\x9aSIK\\", "M\x9aSIK", "file",
       "/QLX/M\xc3\x9cSIK/MAIN.MNU"},
      // The board itself in such a folder.
      {"cp437_board", "B\x9aRSE", "C:\\QLX\\MENUS\\", "MENUS", "file", "/QLX/MENUS/MAIN.MNU"},
      // A configured folder that is not there: the field and where it leads.
      {"cp437_missing", "cp437_missing", "C:\\QLX\\M\x9aSIK\\", nullptr, "Linux", "/QLX/M\xc3\x9cSIK"},
      // A UTF-8 name stays as it is, with no bytes beside it.
      {"utf8_folder", "utf8_folder", "C:\\QLX\\M\xc3\x9cSIK\\", "M\xc3\x9cSIK", "file",
       "/QLX/M\xc3\x9cSIK/MAIN.MNU"},
  };
  auto unhex = [](const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = Copy(c.board);
    const std::string qlx = tree_->path(copy + "/QLX");
    harness::Bytes config = tree_->Read(copy + "/QLX/CONFIG.QLX");
    harness::PutText(config, 208, c.menu_path);
    tree_->Write(copy + "/QLX/CONFIG.QLX", config);
    if (c.menu_folder) {
      fs::rename(qlx + "/MENUS", qlx + "/" + c.menu_folder);
      std::ofstream(qlx + "/" + c.menu_folder + "/MAIN.MNU", std::ios::binary | std::ios::app) << "torn";
    }
    // The user's name, a record text, in code page 437 too.
    harness::Bytes users = tree_->Read(copy + "/QLX/USERS/USERS.BBS");
    users[2] = '\x9a';
    tree_->Write(copy + "/QLX/USERS/USERS.BBS", users);

    harness::RunResult r = Check(copy, {"--json"});
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(r.out.find("\xEF\xBF\xBD"), std::string::npos) << "a text was replaced: " << r;
    std::vector<Json> findings;
    ASSERT_NO_THROW(findings = JsonLines(r.out)) << r;  // the parser takes only valid UTF-8
    const std::string board_text = c.board == std::string("B\x9aRSE") ? "B\xc3\x9cRSE" : c.board;
    const std::string wanted = tree_->root() + "/" + board_text + c.shown;
    bool seen = false, user_seen = false;
    for (const Json& f : findings) {
      if (f["kind"] == "name-crc") {
        user_seen = true;
        EXPECT_EQ(f["fields"]["UserName"].get<std::string>().substr(0, 3), "S\xc3\x9c") << f;
      }
      const Json& holder = std::string(c.key) == "file" ? f : f["fields"];
      if (!holder.contains(c.key) || holder[c.key] != wanted) continue;
      seen = true;
      const std::string bytes_key =
          std::string(c.key) == "file" ? "file_bytes" : std::string(c.key) + "Bytes";
      if (board_text == c.board && std::string(c.menu_path).find('\x9a') == std::string::npos) {
        EXPECT_FALSE(holder.contains(bytes_key)) << f;
      } else {
        ASSERT_TRUE(holder.contains(bytes_key)) << f;
        const std::string raw = unhex(holder[bytes_key].get<std::string>());
        EXPECT_TRUE(fs::exists(raw) || std::string(c.key) == "Linux") << raw;
        EXPECT_NE(raw.find('\x9a'), std::string::npos) << f;
      }
    }
    EXPECT_TRUE(seen) << wanted << "\n" << r;
    EXPECT_TRUE(user_seen) << r;
  }
}

// On a terminal each kind of finding is shown once, with how many more
// there are; --all, JSON and a pipe (a script reads it) get every finding.
TEST_F(QlxcheckTest, RepeatedFindingsAreCountedOnATerminal) {
  const std::string copy = Copy("repeated");
  const std::string area1 = tree_->path(copy + "/QLX/FILES/AREA1/");
  for (const char* area : {"010", "011", "012", "013", "014"})
    fs::copy_file(area1 + "FILE001.BBS", area1 + "FILE" + area + ".BBS");
  struct Case {
    bool terminal;
    std::vector<std::string> args;
    size_t finding_lines;  // lines that begin with "warning" (or are JSON)
    bool counted;          // "and 4 more like it"
    size_t next_lines;
  };
  const Case cases[] = {
      {true, {}, 1, true, 1},
      {true, {"--all"}, 5, false, 1},
      {true, {"--json"}, 5, false, 0},
      {false, {}, 5, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << (c.terminal ? "terminal" : "pipe") << " " << ::testing::PrintToString(c.args));
    std::string out;
    if (c.terminal) {
      harness::TerminalRun run("qlxcheck", c.args, BoardOptions(*tree_, copy));
      ASSERT_TRUE(run.Started());
      EXPECT_EQ(run.Finish(), 0) << run.Screen();
      out = run.Screen();
      std::erase(out, '\r');
    } else {
      harness::RunResult r = Check(copy, c.args);
      EXPECT_EQ(r.exit_code, 0) << r;
      out = r.out;
    }
    size_t findings = 0, next = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      findings += line.starts_with("warning ") || line.starts_with("{");
      next += line.starts_with("  next: ");
    }
    EXPECT_EQ(findings, c.finding_lines) << out;
    EXPECT_EQ(out.find("  and 4 more like it (--all lists each)\n") != std::string::npos, c.counted) << out;
    EXPECT_EQ(next, c.next_lines) << out;
  }
}

// Anything but a regular file, where qlxcheck reads one, ends the check at
// once with 2 and its name: a FIFO would hold it for ever, a device feed it
// without end.
TEST_F(QlxcheckTest, NoRegularFileEndsTheCheckAtOnce) {
  struct Case {
    const char* name;
    const char* file;  // below QLX
    bool fifo;         // else a link to /dev/zero
    const char* said;  // on stderr
  };
  const Case cases[] = {
      {"fifo_config", "CONFIG.QLX", true, "CONFIG.QLX: not a regular file"},
      {"zero_config", "CONFIG.QLX", false, "CONFIG.QLX: not a regular file"},
      {"fifo_users", "USERS/USERS.BBS", true, "USERS/USERS.BBS: a FIFO"},
      {"zero_file_paths", "FILEPATH.QLX", false, "FILEPATH.QLX: a character device"},
      {"fifo_list", "FILES/AREA1/FILE001.BBS", true, "FILE001.BBS: a FIFO"},
      {"fifo_message_areas", "MESSAGES.QLX", true, "MESSAGES.QLX: a FIFO"},
      {"zero_text", "MSGS/AREA1/MSGT001.BBS", false, "MSGT001.BBS: a character device"},
      {"fifo_menu", "MENUS/MAIN.MNU", true, "MAIN.MNU: a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = Copy(c.name);
    const std::string path = tree_->path(copy + "/QLX/" + c.file);
    fs::remove(path);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else {
      fs::create_symlink("/dev/zero", path);
    }
    harness::RunOptions options = BoardOptions(*tree_, copy);
    options.timeout_seconds = 10;
    harness::RunResult r = harness::Run("qlxcheck", {"--json"}, options);
    ASSERT_FALSE(r.timed_out) << r;
    EXPECT_EQ(r.exit_code, 2) << r;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r;
  }
}

// The tables are read as streams: 400 records at most, the rest counted
// from the size, so that a huge table takes no more memory than a whole
// one (under a limit of the address space far below the files' size).
TEST_F(QlxcheckTest, HugeTablesAreCheckedInFlatMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory needs the address space";
#endif
  constexpr char kPrlimit[] = "/usr/bin/prlimit";
  if (!fs::exists(kPrlimit)) GTEST_SKIP() << "no " << kPrlimit;
  struct Case {
    const char* file;
    uintmax_t record_size;
    const char* whole;  // the count it should hold
  };
  const Case cases[] = {{"FILEPATH.QLX", 79, "400"}, {"FILES.QLX", 54, "400"}, {"MESSAGES.QLX", 164, "500"}};
  constexpr uintmax_t kGigabyte = uintmax_t{1} << 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string copy = Copy(std::string("huge_") + c.file);
    const std::string path = tree_->path(copy + "/QLX/" + c.file);
    const uintmax_t records = kGigabyte / c.record_size + 1;
    fs::resize_file(path, records * c.record_size);  // whole records, sparse
    harness::RunOptions options = BoardOptions(*tree_, copy);
    options.timeout_seconds = 20;
    harness::RunResult r =
        harness::Run(kPrlimit, {"--as=200000000", harness::ProgramPath("qlxcheck"), "--json"}, options);
    ASSERT_FALSE(r.timed_out) << r;
    EXPECT_EQ(r.exit_code, 1) << r;
    std::vector<Json> findings = JsonLines(r.out);
    ASSERT_EQ(findings.size(), 1u) << r;
    EXPECT_EQ(findings[0]["message"], "holds " + std::to_string(records) + " records, not " + c.whole) << r;
  }
}

}  // namespace
