// qlxmigrate end to end on sample boards made by qlxsample: the plan it
// finds, line for line, for each mix of sources; a whole run whose report
// agrees with a count of the sources and targets made here; the refusals
// that leave everything as it was; a failing step and the restore that
// brings the earlier installation back byte for byte.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "filebases/remote_access.h"
#include "tests/harness/harness.h"
#include "tests/tools/text_files.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

using tools_test::ReadText;
using tools_test::ReplaceAll;
using tools_test::WriteText;

// The record size of a file the converters write, by its name, counted
// here from the record tables; 0 for files counted in bytes.
size_t RecordSize(const std::string& path) {
  // Compared in upper case, because boards with lower-case names are counted too. The order
  // matters: FILEPATH.QLX and FILES.QLX have to be matched before the prefix "FILE", which would
  // give them 110. FILEABC.QLX is meant to fall to that prefix, and MSGT files reach the 0 at the
  // end.
  std::string n = fs::path(path).filename().string();
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::toupper(c); });
  if (n.ends_with(".MNU")) return 199;
  if (n == "USERS.BBS") return 128;
  if (n == "USERSEXT.BBS") return 192;
  if (n == "FILEPATH.QLX") return 79;
  if (n == "FILES.QLX") return 54;
  if (n == "MESSAGES.QLX") return 164;
  if (n.starts_with("MSGH")) return 186;
  if (n.starts_with("FILE")) return 110;
  return 0;
}

// The number of records, or of bytes where RecordSize gives 0. A torn last record fails the test
// but is then left out of the count. EXPECT is used because ASSERT cannot leave a function that
// returns a value. A missing file makes file_size throw.
uint64_t Records(const std::string& path) {
  size_t rs = RecordSize(path);
  uint64_t size = fs::file_size(path);
  EXPECT_TRUE(rs == 0 || size % rs == 0) << path;
  return rs ? size / rs : size;
}

// The lines of a plan that set something or run something: every line but
// blanks and comments.
std::vector<std::string> ActiveLines(const std::string& plan) {
  std::vector<std::string> lines;
  std::istringstream in(plan);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

// Each test gets a tree of its own, with the board in board/ and the plans and reports in work/.
// The members are public because PlanFoundLineForLine takes pointers to two of them, which a
// derived class may not do with protected members named through the base.
class QlxmigrateTest : public ::testing::Test {
 public:
  // The sample as qlxsample writes it: every source kind on drive C:.
  std::string FullBoard() {
    harness::RunResult r = harness::Run("qlxsample", {tree_.path("board")}, {});
    EXPECT_EQ(r.exit_code, 0) << r;
    return tree_.path("board");
  }

  // Only the RBBS-PC sources, every name in lower case, the board on drive
  // D: (CONFIG.QLX and LIDX.DEF say so).
  std::string RbbsBoardOnD() {
    // Starts from the full board, takes away the other sources, then renames what is left and
    // rewrites the two files that hold drive letters.
    std::string board = FullBoard();
    for (const char* gone : {"RA", "SF", "MENUS"}) fs::remove_all(board + "/" + gone);
    // Collected before anything is renamed, since renaming during the walk would change the
    // folders under the iterator. In reverse order a folder comes behind its contents: RBBS/USERS
    // is renamed while RBBS still has its old name, and so each stored path is still valid when
    // its turn comes.
    std::vector<fs::path> paths;
    for (const auto& e : fs::recursive_directory_iterator(board)) paths.push_back(e.path());
    std::sort(paths.rbegin(), paths.rend());  // the deepest first
    for (const fs::path& p : paths) {
      std::string lower = p.filename().string();
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      // Only the last part of the path changes. A name already in lower case is renamed to itself,
      // which does nothing.
      fs::rename(p, p.parent_path() / lower);
    }
    harness::Config config;
    config.menu_path = "D:\\QLX\\MENUS\\";
    config.message_path = "D:\\QLX\\MSGS\\";
    config.file_base_path = "D:\\QLX\\FILES\\";
    config.user_base_path = "D:\\QLX\\USERS\\";
    // The lower-case path is right here, because the renaming is done.
    WriteText(board + "/qlx/config.qlx", config.Encode());
    std::string lidx = ReadText(board + "/rbbs/lidx.def");
    // Two passes, because the file spells the drive letter both ways; both become D:.
    WriteText(board + "/rbbs/lidx.def", ReplaceAll(ReplaceAll(lidx, "C:\\", "D:\\"), "c:\\", "D:\\"));
    return board;
  }

  // Runs in work/, so relative names such as plan.txt or the report folders land there. No drive
  // is mapped in the environment: the plan itself carries the QLX_DRIVE_ lines.
  harness::RunResult Migrate(const std::vector<std::string>& args) {
    harness::RunOptions options;
    options.cwd = tree_.path("work");
    options.timeout_seconds = 120;
    return harness::Run("qlxmigrate", args, options);
  }

  // The plan of the sample board, with the areas of the lists that no
  // table names filled in, as a system operator does.
  std::string FullPlan() {
    // The returned path is not needed, as the board is in board/ either way.
    FullBoard();
    EXPECT_EQ(Migrate({"plan", "-o", "plan.txt", tree_.path("board")}).exit_code, 0);
    std::string plan = ReadText(tree_.path("work/plan.txt"));
    // The plan has these steps commented out, with AREA where the number belongs. Each replacement
    // removes the "# " and sets a number, which becomes the list's name: 21 gives FILE021.BBS.
    // Should the wording of the plan change, nothing is replaced and the step stays a comment; the
    // count of nine steps in the run test would show it.
    plan = ReplaceAll(plan, "# nebroft 'C:\\RBBS\\CDROM' AREA", "nebroft 'C:\\RBBS\\CDROM' 21");
    plan = ReplaceAll(plan, "# paxtile 'C:\\RBBS\\NEW' AREA", "paxtile 'C:\\RBBS\\NEW' 20");
    plan = ReplaceAll(plan, "# sulpade 'C:\\SF\\LISTS' AREA", "sulpade 'C:\\SF\\LISTS' 22");
    WriteText(tree_.path("work/plan.txt"), plan);
    return tree_.path("work/plan.txt");
  }

  Json Report(const std::string& dir) { return Json::parse(ReadText(dir + "/report.json")); }

  // qlxcheck may not have been built. A run then ends with 1 although every step succeeded, so the
  // tests choose the exit code they expect by this.
  static bool HaveQlxcheck() { return fs::exists(harness::ProgramPath("qlxcheck")); }

  // The folder has to exist before Migrate() can use it as the working directory.
  void SetUp() override { tree_.MakeDir("work"); }
  harness::TempTree tree_;
};

TEST_F(QlxmigrateTest, PlanFoundLineForLine) {
  struct Case {
    const char* name;
    std::string (QlxmigrateTest::*board)();
    const char* expected;
  };
  const Case cases[] = {
      {"every source on C:", &QlxmigrateTest::FullBoard, "plan_full.txt"},
      {"RBBS-PC in lower case on D:", &QlxmigrateTest::RbbsBoardOnD, "plan_rbbs_d.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tree_.path("board"));
    std::string board = (this->*c.board)();
    harness::RunResult r = Migrate({"plan", board});
    ASSERT_EQ(r.exit_code, 0) << r;
    const std::string golden = std::string(QLX_TEST_DATA) + "/" + c.expected;
    // QLX_UPDATE_GOLDEN=1 writes the plans found as the expected ones, to
    // be read over before they are committed.
    if (std::getenv("QLX_UPDATE_GOLDEN") != nullptr) WriteText(golden, ReplaceAll(r.out, board, "@BOARD@"));
    std::string expected = ReplaceAll(ReadText(golden), "@BOARD@", board);
    std::istringstream want(expected), got(r.out);
    std::string w, g;
    for (int line = 1; std::getline(want, w); ++line) {
      ASSERT_TRUE(std::getline(got, g)) << "the plan ends before line " << line << ": " << w;
      EXPECT_EQ(g, w) << "line " << line;
    }
    EXPECT_FALSE(std::getline(got, g)) << "the plan goes on: " << g;
  }
}

// Boards laid out unlike the sample, each as an operator may bring it:
// the plan names what is there, and check says what stands in the way.
class BoardsTest : public QlxmigrateTest {
 public:
  // A text of whole 128-byte records whose lines start with words, as a
  // licence or a read-me does.
  static std::string Text() {
    std::string text;
    while (text.size() < 1024) text += "Everyone is permitted to copy and distribute verbatim copies of it\n";
    return text.substr(0, 1024);
  }

  // The sample with a read-me among its folders.
  std::string WithText() {
    std::string board = FullBoard();
    fs::create_directories(board + "/DOCS");
    WriteText(board + "/DOCS/READ.ME", Text());
    return board;
  }
  std::string OnlyText() {
    std::string board = WithText();
    fs::remove(board + "/RBBS/USERS");
    return board;
  }

  // Drives C: and D: copied as sibling folders: the Hudson base and the
  // files of FILES.RA's first area on D:.
  std::string TwoDrives() {
    const std::string x = tree_.path("x");
    fs::create_directories(x);
    harness::RunResult r = harness::Run("qlxsample", {x + "/c"}, {});
    EXPECT_EQ(r.exit_code, 0) << r;
    fs::create_directories(x + "/d/FILES");
    fs::rename(x + "/c/RA/MSGBASE", x + "/d/MSGBASE");
    fs::rename(x + "/c/RA/FILES/UTILS", x + "/d/FILES/UTILS");
    std::string ra = ReadText(x + "/c/RA/FILES.RA");
    qlx::RaFileAreaRecord first;
    std::memcpy(&first, ra.data(), sizeof first);
    first.AreaDirectory.set("D:\\FILES\\UTILS");
    ra.replace(0, sizeof first, reinterpret_cast<const char*>(&first), sizeof first);
    WriteText(x + "/c/RA/FILES.RA", ra);
    return x;
  }

  // Nodes 1 and 2 keep their users apart: CONFIG.1 and CONFIG.2 beside
  // CONFIG.QLX name UserBasePaths of their own.
  std::string TwoNodes() {
    std::string board = FullBoard();
    for (const char* node : {"1", "2"}) {
      harness::Config config;
      config.menu_path = "C:\\QLX\\MENUS\\";
      config.message_path = "C:\\QLX\\MSGS\\";
      config.file_base_path = "C:\\QLX\\FILES\\";
      config.user_base_path = std::string("C:\\QLX\\USERS") + node + "\\";
      WriteText(board + "/QLX/CONFIG." + node, config.Encode());
      fs::create_directories(board + "/QLX/USERS" + node);
    }
    return board;
  }

  // The RBBS-PC user file outside the board, a link to it inside.
  std::string LinkedUsers() {
    std::string board = FullBoard();
    fs::create_directories(tree_.path("outside"));
    fs::rename(board + "/RBBS/USERS", tree_.path("outside/USERS"));
    fs::create_symlink(tree_.path("outside/USERS"), board + "/RBBS/USERS");
    return board;
  }

  // A menu folder whose name holds "-n".
  std::string NodeSwitchInAName() {
    std::string board = FullBoard();
    fs::rename(board + "/MENUS", board + "/old-nmenus");
    return board;
  }
};

TEST_F(BoardsTest, PlanNamesWhatIsThere) {
  struct Case {
    const char* name;
    std::string (BoardsTest::*board)();
    std::vector<std::string> args;  // behind "plan", @ for the board
    std::vector<std::string> lines;   // each a whole line of the plan, @ for the board
    std::vector<std::string> absent;  // in no line
  };
  const Case cases[] = {
      {"a text among the sources is no user file", &BoardsTest::WithText, {"@"},
       {"kolvaru 'C:\\RBBS\\USERS'",
        "# Found as an RBBS-PC user file by its name; 16 of its first 22 records hold user names."},
       {"READ.ME"}},
      {"a text alone is no user file either", &BoardsTest::OnlyText, {"@"},
       {"vambelu 'C:\\SF'"}, {"kolvaru", "READ.ME"}},
      {"a link leads to no source", &BoardsTest::LinkedUsers, {"@"}, {"vambelu 'C:\\SF'"}, {"kolvaru", "/outside/USERS"}},
      {"drives copied as sibling folders", &BoardsTest::TwoDrives, {"@"},
       {"QLX_DRIVE_C=@/c", "QLX_DRIVE_D=@/d", "torsema 'D:\\MSGBASE'", "demprif 'C:\\RA'",
        "# reads    D:\\MSGBASE\\MSGHDR.BBS: Hudson message base, 20 messages, 5 passed over (deleted: 3, "
        "board outside 1-200: 2)"},
       {"E:\\", "was not found"}},
      {"each drive's folder named", &BoardsTest::TwoDrives, {"@/c", "@/d"},
       {"QLX_DRIVE_C=@/c", "QLX_DRIVE_D=@/d", "torsema 'D:\\MSGBASE'"}, {"was not found"}},
      {"an area's folder missing", &BoardsTest::FullBoard, {"@"},
       {"# area 4 has no folder: C:\\RA\\FILES\\ARCHIVE (@/RA/FILES: no ARCHIVE); it is passed over"}, {}},
      {"node 1 reads CONFIG.1", &BoardsTest::TwoNodes, {"@"},
       {"TASK=", "# This plan is node 1's: it reads C:\\QLX\\CONFIG.1, and every target below is taken from it.",
        "# replaces USERS.BBS, USERSEXT.BBS, LASTCOMB.BBS in C:\\QLX\\USERS1\\",
        "# node 2 reads CONFIG.2, whose base folders differ from this plan's: make its plan with qlxmigrate "
        "plan --node 2",
        "# CONFIG.1 beside it: node 1 reads that one instead of CONFIG.QLX.",
        "# CONFIG.2 beside it: node 2 reads that one instead of CONFIG.QLX."},
       {"in C:\\QLX\\USERS\\"}},
      {"node 2's own plan", &BoardsTest::TwoNodes, {"--node", "2", "@"},
       {"TASK=2", "# replaces USERS.BBS, USERSEXT.BBS, LASTCOMB.BBS in C:\\QLX\\USERS2\\",
        "# node 1 reads CONFIG.1, whose base folders differ from this plan's: make its plan with qlxmigrate "
        "plan --node 1"},
       {"USERS1\\"}},
      {"a folder whose name holds -n", &BoardsTest::NodeSwitchInAName, {"@"},
       {"# wentiko 'C:\\old-nmenus'", "# Not run: the argument 'C:\\old-nmenus' holds -N, which wentiko takes as"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tree_.path("board"));
    fs::remove_all(tree_.path("x"));
    const std::string board = (this->*c.board)();
    std::vector<std::string> args = {"plan"};
    for (const std::string& a : c.args) args.push_back(ReplaceAll(a, "@", board));
    harness::RunResult r = Migrate(args);
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    for (const std::string& want : c.lines) {
      const std::string line = ReplaceAll(want, "@", board);
      EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << r.out;
    }
    for (const std::string& never : c.absent) EXPECT_EQ(r.out.find(never), std::string::npos) << never << "\n" << r.out;
  }
}

TEST_F(BoardsTest, CheckSaysWhatStandsInTheWay) {
  struct Case {
    const char* name;
    std::string (BoardsTest::*board)();
    std::vector<std::pair<std::string, std::string>> edits;  // of the plan, @ for the board
    int exit_code;
    std::vector<std::string> said;  // in check's output
  };
  const Case cases[] = {
      {"a -n in an argument on node 2", &BoardsTest::NodeSwitchInAName,
       {{"# wentiko 'C:\\old-nmenus'", "wentiko 'C:\\old-nmenus'"}, {"TASK=\n", "TASK=2\n"}},
       1,
       {"line 97, wentiko: the argument 'C:\\old-nmenus' holds \"-n\", which wentiko takes as its node switch: it "
        "would run as node 1 whatever TASK=2 says; rename that folder, or map it under another drive letter"}},
      {"the configuration each node reads", &BoardsTest::TwoNodes, {}, 0,
       {"node 1 (TASK=) reads the configuration C:\\QLX\\CONFIG.1 (@/QLX/CONFIG.1)",
        "another node's configuration, not read by this plan: C:\\QLX\\CONFIG.2"}},
      {"an area's folder missing", &BoardsTest::FullBoard, {}, 0,
       {"note: line 36, demprif: area 4 has no folder: C:\\RA\\FILES\\ARCHIVE (@/RA/FILES: no ARCHIVE): demprif "
        "passes it over"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tree_.path("board"));
    const std::string board = (this->*c.board)();
    ASSERT_EQ(Migrate({"plan", "--force", "-o", "plan.txt", board}).exit_code, 0);
    std::string plan = ReadText(tree_.path("work/plan.txt"));
    for (const auto& [from, to] : c.edits) plan = ReplaceAll(plan, from, to);
    WriteText(tree_.path("work/plan.txt"), plan);
    harness::RunResult r = Migrate({"check", "plan.txt"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r;
    for (const std::string& want : c.said)
      EXPECT_NE(r.out.find(ReplaceAll(want, "@", board)), std::string::npos) << want << "\n" << r;
  }
}

TEST_F(QlxmigrateTest, RunReportsWhatAnIndependentCountFinds) {
  std::string plan = FullPlan();
  harness::RunResult r = Migrate({"run", "--report-dir", "report", plan});
  ASSERT_EQ(r.exit_code, HaveQlxcheck() ? 0 : 1) << r;
  Json report = Report(tree_.path("work/report"));
  const std::string board = tree_.path("board");
  const std::vector<std::string> order = {"kolvaru", "demprif", "grintal", "nebroft", "paxtile",
                                          "sulpade", "jasprim", "torsema", "wentiko"};
  ASSERT_EQ(report["steps"].size(), order.size());
  std::map<std::string, Json> steps;
  for (size_t i = 0; i < order.size(); ++i) {
    const Json& s = report["steps"][i];
    EXPECT_EQ(s["program"], order[i]);
    EXPECT_EQ(s["exit_code"], 0) << s["program"];
    EXPECT_TRUE(fs::file_size(tree_.path("work/report/" + s["stdout"].get<std::string>())) > 0)
        << s["program"];
    // Every file the step changed holds what the report says.
    for (const Json& f : s["files"]) {
      const std::string path = f["path"];
      EXPECT_EQ(f["change"], "created") << path;
      EXPECT_EQ(f["after"].get<uint64_t>(), Records(path)) << path;
      EXPECT_EQ(f["written"], f["after"]) << path;
    }
    steps[order[i]] = s;
  }
  auto passed = [](const Json& s) {
    uint64_t n = 0;
    for (const auto& [k, v] : s["sources_counted"]["passed_over"].items()) n += v.get<uint64_t>();
    return n;
  };
  auto read = [](const Json& s) { return s["sources_counted"]["read"].get<uint64_t>(); };
  auto written = [&](const Json& s, const std::string& name_start) {
    uint64_t n = 0;
    for (const Json& f : s["files"])
      if (fs::path(f["path"].get<std::string>()).filename().string().starts_with(name_start))
        n += f["written"].get<uint64_t>();
    return n;
  };
  // What was read: the sources' records, counted by their sizes.
  EXPECT_EQ(read(steps["kolvaru"]), fs::file_size(board + "/RBBS/USERS") / 128);
  EXPECT_EQ(read(steps["demprif"]), std::min<uint64_t>(200, fs::file_size(board + "/RA/FILES.RA") / 126));
  EXPECT_EQ(read(steps["jasprim"]), fs::file_size(board + "/RA/MESSAGES.RA") / 128);
  EXPECT_EQ(read(steps["torsema"]), fs::file_size(board + "/RA/MSGBASE/MSGHDR.BBS") / 187);
  EXPECT_EQ(read(steps["wentiko"]), 4u);
  // What was read less what was passed over is what the targets hold.
  EXPECT_EQ(read(steps["kolvaru"]) - passed(steps["kolvaru"]), Records(board + "/QLX/USERS/USERS.BBS"));
  EXPECT_EQ(Records(board + "/QLX/USERS/USERSEXT.BBS"), Records(board + "/QLX/USERS/USERS.BBS"));
  EXPECT_EQ(read(steps["torsema"]) - passed(steps["torsema"]), written(steps["torsema"], "MSGH"));
  EXPECT_EQ(steps["torsema"]["sources_counted"]["passed_over"]["deleted"], 3);
  EXPECT_EQ(read(steps["paxtile"]) - passed(steps["paxtile"]),
            Records(board + "/QLX/FILES/AREA1/FILE020.BBS"));
  EXPECT_EQ(read(steps["nebroft"]) - passed(steps["nebroft"]), Records(board + "/QLX/FILES/AREA1/FILE021.BBS"));
  EXPECT_EQ(read(steps["sulpade"]) - passed(steps["sulpade"]),
            Records(board + "/QLX/FILES/AREA1/FILE022.BBS"));
  EXPECT_EQ(written(steps["wentiko"], ""), 20u);
  EXPECT_EQ(written(steps["jasprim"], "MESSAGES"), 500u);
  // Each converter's own count, from its summary line, agrees reason for
  // reason: qlxmigrate counts in the converter's words.
  for (const std::string& program : order) {
    SCOPED_TRACE(program);
    ASSERT_TRUE(steps[program]["converter_summary"].is_array());
    const Json& c = steps[program]["converter_summary"][0];
    EXPECT_EQ(c["read"], read(steps[program]));
    EXPECT_EQ(c["passed_over"], passed(steps[program]));
    EXPECT_EQ(c["reasons"], steps[program]["sources_counted"]["passed_over"]);
  }
  EXPECT_EQ(steps["kolvaru"]["converter_summary"][0]["written"], Records(board + "/QLX/USERS/USERS.BBS"));
  EXPECT_EQ(steps["torsema"]["converter_summary"][0]["written"], written(steps["torsema"], "MSGH"));
  EXPECT_EQ(steps["torsema"]["converter_summary"][0]["reasons"]["deleted"], 3);
  // What to do next: grintal's category that is no area.
  std::string next = report["next"].dump();
  EXPECT_NE(next.find("FILEABC.QLX"), std::string::npos) << next;
  EXPECT_NE(next.find("hurmold"), std::string::npos) << "the commented steps are named: " << next;
  EXPECT_EQ(report["qlxcheck"]["run"], HaveQlxcheck());
  EXPECT_NE(ReadText(tree_.path("work/report/report.txt")).find("\nResult: "), std::string::npos);
}

TEST_F(QlxmigrateTest, RunOnALowerCaseBoardOnDriveD) {
  const std::string board = RbbsBoardOnD();
  ASSERT_EQ(Migrate({"plan", "-o", "plan.txt", board}).exit_code, 0);
  harness::RunResult r = Migrate({"run", "--report-dir", "report", "plan.txt"});
  // Every step ends with 0, but the board has no message base and LIDX.DEF
  // names folders it does not have: qlxcheck's errors, and areas to mend.
  EXPECT_EQ(r.exit_code, 1) << r;
  Json report = Report(tree_.path("work/report"));
  // Fewer steps than on the full board, as only the RBBS-PC sources are left.
  ASSERT_EQ(report["steps"].size(), 5u);
  for (const Json& s : report["steps"]) EXPECT_EQ(s["exit_code"], 0) << s["program"];
  EXPECT_EQ(report["result"], "every step ended with 0, but qlxcheck found errors");
  EXPECT_GT(report["qlxcheck"]["errors"].get<int>(), 0);
  // dump() escapes each backslash of the path, and the C++ literal escapes both again, hence four
  // for one.
  EXPECT_NE(report["next"].dump().find("area 1 has no folder: D:\\\\RBBS\\\\FILES\\\\UTIL"),
            std::string::npos)
      << report["next"].dump();
  // The targets land in the folders as the disk spells them.
  EXPECT_EQ(Records(board + "/qlx/users/USERS.BBS"), 16u);
  EXPECT_EQ(Records(board + "/qlx/FILEPATH.QLX"), 400u);
  EXPECT_EQ(Records(board + "/qlx/files/AREA1/FILE005.BBS"), 4u);  // paxtile, LIDX.DEF's line 5
  EXPECT_EQ(Records(board + "/qlx/files/AREA1/FILE006.BBS"), 5u);  // nebroft, line 6
  // Step 4 is the last of the five. The report gives the path as it is on the disk: existing
  // folders in lower case, the new file in upper case.
  EXPECT_EQ(report["steps"][4]["files"][0]["path"], board + "/qlx/files/AREA1/FILE005.BBS");
}

// qlxcheck's findings on a large board (a hundred thousand of them) are
// counted as they are read, not held: the run stays small, and the report
// keeps one of each kind with how many are like it.
TEST_F(QlxmigrateTest, FindingsOfALargeBoardAreCountedNotHeld) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's memory is no measure of the tool's";
#endif
  const std::string plan = FullPlan();
  // The programs as an installation of links, with a qlxcheck of its own.
  const std::string bin = tree_.path("bin");
  fs::create_directories(bin);
  for (const char* p : {"qlxmigrate", "kolvaru", "vambelu", "demprif", "hurmold", "grintal", "paxtile", "nebroft",
                        "sulpade", "jasprim", "torsema", "wentiko"})
    fs::create_symlink(harness::ProgramPath(p), bin + "/" + p);
  const std::string finding = R"({"severity":"warning","kind":"stale","file":"/x","message":"m","next":"n"})";
  WriteText(bin + "/qlxcheck", "#!/bin/sh\nyes '" + finding + "' | head -n 200000\n");
  fs::permissions(bin + "/qlxcheck", fs::perms::owner_all);
  harness::RunOptions options;
  options.cwd = tree_.path("work");
  options.timeout_seconds = 120;
  harness::RunResult r = harness::Run(bin + "/qlxmigrate", {"run", "--report-dir", "report", plan}, options);
  EXPECT_EQ(r.exit_code, 0) << r;
  struct rusage usage {};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "KiB at the most, of every program the test ran";
  const Json report = Report(tree_.path("work/report"));
  EXPECT_EQ(report["qlxcheck"]["warnings"], 200000);
  ASSERT_EQ(report["qlxcheck"]["findings"].size(), 1u);
  EXPECT_EQ(report["qlxcheck"]["findings"][0]["more_like_it"], 199999);
  EXPECT_NE(ReadText(tree_.path("work/report/report.txt")).find("and 199999 more like it"), std::string::npos);
}

TEST_F(QlxmigrateTest, SecondRunRefusedWithoutAllowAppend) {
  std::string plan = FullPlan();
  ASSERT_EQ(Migrate({"run", "--report-dir", "first", plan}).exit_code, HaveQlxcheck() ? 0 : 1);
  const auto installed = tree_.Snapshot("board");

  harness::RunResult again = Migrate({"run", "--report-dir", "second", plan});
  EXPECT_EQ(again.exit_code, 1) << again;
  EXPECT_NE(again.out.find("MSGH001.BBS, which already holds 4 records"), std::string::npos) << again;
  EXPECT_NE(again.out.find("FILE010.BBS, which already holds 4 records"), std::string::npos) << again;
  // The way back first: the report folder whose restore undoes the run.
  const size_t restore =
      again.out.find("undo the earlier run with qlxmigrate restore " + tree_.path("work/first"));
  EXPECT_NE(restore, std::string::npos) << again;
  EXPECT_GT(again.out.find("--allow-append"), restore) << again;
  EXPECT_FALSE(fs::exists(tree_.path("work/second")));
  EXPECT_EQ(tree_.Snapshot("board"), installed);
  EXPECT_EQ(Migrate({"check", plan}).exit_code, 1);
  EXPECT_EQ(Migrate({"check", "--allow-append", plan}).exit_code, 0);

  // Allowed, the messages are there twice.
  ASSERT_EQ(Migrate({"run", "--allow-append", "--report-dir", "third", plan}).exit_code,
            HaveQlxcheck() ? 0 : 1);
  EXPECT_EQ(Records(tree_.path("board/QLX/MSGS/AREA1/MSGH001.BBS")), 8u);
}

TEST_F(QlxmigrateTest, FailingStepStopsTheRunAndRestoreBringsBackTheInstallation) {
  std::string plan = FullPlan();
  ASSERT_EQ(Migrate({"run", "--report-dir", "first", plan}).exit_code, HaveQlxcheck() ? 0 : 1);
  // A plain file where paxtile has to find the folder of areas 101-200:
  // no permission lets even root create a list in it.
  ASSERT_TRUE(fs::is_empty(tree_.path("board/QLX/FILES/AREA2")));
  fs::remove(tree_.path("board/QLX/FILES/AREA2"));
  WriteText(tree_.path("board/QLX/FILES/AREA2"), "not a folder");
  WriteText(plan, ReplaceAll(ReadText(plan), "paxtile 'C:\\RBBS\\NEW' 20", "paxtile 'C:\\RBBS\\NEW' 150"));
  const auto earlier = tree_.Snapshot("board");

  harness::RunResult r = Migrate({"run", "--allow-append", "--report-dir", "failed", plan});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_NE(r.out.find("paxtile ended with 3"), std::string::npos) << r;
  EXPECT_NE(r.out.find("Runtime error 3"), std::string::npos) << r;
  Json report = Report(tree_.path("work/failed"));
  ASSERT_EQ(report["steps"].size(), 5u) << "the steps behind the failing one are not run";
  EXPECT_EQ(report["steps"][4]["program"], "paxtile");
  EXPECT_EQ(report["steps"][4]["exit_code"], 3);
  EXPECT_NE(report["result"].get<std::string>().find("FAILED"), std::string::npos);
  EXPECT_FALSE(fs::exists(tree_.path("work/failed/steps/06-sulpade.out.txt")));
  EXPECT_NE(tree_.Snapshot("board"), earlier) << "the steps before it changed the installation";

  harness::RunResult restore = Migrate({"restore", "failed"});
  EXPECT_EQ(restore.exit_code, 0) << restore;
  EXPECT_NE(restore.out.find("puts back"), std::string::npos) << restore;
  EXPECT_EQ(tree_.Snapshot("board"), earlier);

  // Each report folder with when, its plan, its result and the way back.
  harness::RunResult status = Migrate({"status"});
  EXPECT_EQ(status.exit_code, 0) << status;
  const std::string first = tree_.path("work/first"), failed = tree_.path("work/failed");
  for (const std::string& line : std::vector<std::string>{
           first + "\n  started 20", "  finished: every step ended with 0",
           "  undo: qlxmigrate restore " + first + "\n", failed + "\n  started 20", "  restored 20",
           "  undo: nothing to undo\n", ", plan " + plan + ", installation " + tree_.path("board/QLX")})
    EXPECT_NE(status.out.find(line), std::string::npos) << line << "\n" << status;
  EXPECT_LT(status.out.find(first), status.out.find(failed)) << "in the order they were started";
}

TEST_F(QlxmigrateTest, RestoreRemovesWhatAFirstRunCreated) {
  std::string plan = FullPlan();
  const auto before = tree_.Snapshot("board");
  // Lists folders as well as files, so an empty folder left behind changes the length.
  std::vector<std::string> folders_before;
  for (const auto& e : fs::recursive_directory_iterator(tree_.path("board")))
    folders_before.push_back(e.path());
  ASSERT_EQ(Migrate({"run", "--report-dir", "first", plan}).exit_code, HaveQlxcheck() ? 0 : 1);
  // A dry run only says what it would remove. The board must still differ from `before`
  // afterwards, or the real restore would have nothing to show.
  harness::RunResult dry = Migrate({"restore", "--dry-run", "first"});
  EXPECT_EQ(dry.exit_code, 0) << dry;
  EXPECT_NE(dry.out.find("would remove"), std::string::npos) << dry;
  EXPECT_NE(tree_.Snapshot("board"), before);
  ASSERT_EQ(Migrate({"restore", "first"}).exit_code, 0);
  EXPECT_EQ(tree_.Snapshot("board"), before);
  std::vector<std::string> folders_after;
  for (const auto& e : fs::recursive_directory_iterator(tree_.path("board")))
    folders_after.push_back(e.path());
  // Only the lengths are compared, since a directory walk has no fixed order; the contents are
  // covered by the snapshot above.
  EXPECT_EQ(folders_after.size(), folders_before.size()) << "the folders the run made are gone too";
}

// An edited plan is never replaced by a new one without --force.
TEST_F(QlxmigrateTest, PlanIntoAnExistingFileNeedsForce) {
  const std::string board = FullBoard();
  WriteText(tree_.path("work/plan.txt"), "# edited by hand\n");
  harness::RunResult refused = Migrate({"plan", "-o", "plan.txt", board});
  EXPECT_EQ(refused.exit_code, 1) << refused;
  EXPECT_NE(refused.err.find("plan.txt exists: give another file, or --force to replace it"),
            std::string::npos)
      << refused;
  EXPECT_EQ(ReadText(tree_.path("work/plan.txt")), "# edited by hand\n");
  harness::RunResult forced = Migrate({"plan", "-o", "plan.txt", "--force", board});
  EXPECT_EQ(forced.exit_code, 0) << forced;
  EXPECT_NE(ReadText(tree_.path("work/plan.txt")).find("kolvaru 'C:\\RBBS\\USERS'"), std::string::npos);
}

TEST_F(QlxmigrateTest, MissingSourceFailsCheckAndChangesNothing) {
  std::string plan = FullPlan();
  WriteText(plan, ReplaceAll(ReadText(plan), "kolvaru 'C:\\RBBS\\USERS'", "kolvaru 'C:\\RBBS\\NOPE'"));
  // The whole tree, not just the board, so a stray file in work/ would be noticed as well.
  const auto before = tree_.Snapshot();
  harness::RunResult check = Migrate({"check", plan});
  EXPECT_EQ(check.exit_code, 1) << check;
  EXPECT_NE(check.out.find("the source C:\\RBBS\\NOPE"), std::string::npos) << check;
  // Exactly one problem: the changed source must not bring on others.
  EXPECT_NE(check.out.find("1 problem:"), std::string::npos) << check;
  // No --report-dir is given, so a folder made under a default name in work/ would show in the
  // listing below.
  harness::RunResult run = Migrate({"run", plan});
  EXPECT_EQ(run.exit_code, 1) << run;
  EXPECT_EQ(tree_.Snapshot(), before);
  EXPECT_EQ(tree_.List("work"), std::vector<std::string>{"plan.txt"}) << "no report folder";
}

TEST_F(QlxmigrateTest, CheckNamesEveryProblemOfAnEditedPlan) {
  std::string plan = FullPlan();
  std::string text = ReadText(plan);
  // One edit, two problems: C: is no longer mapped, and so CONFIG.QLX on it is not found either.
  text = ReplaceAll(text, "QLX_DRIVE_C=", "QLX_DRIVE_X=");  // C: unmapped
  // The first line brings two more problems, the unmapped drive D: and area 401, just above the
  // highest area; the second names a program that is no converter. The text is appended as it is,
  // so the plan has to end with a line break.
  text += "paxtile 'D:\\DL' 401\nqlxdump x\n";
  WriteText(plan, text);
  harness::RunResult check = Migrate({"check", plan});
  EXPECT_EQ(check.exit_code, 1) << check;
  // All five have to come from a single check, which must not stop at the first.
  for (const char* problem :
       {"drive C: is used but not mapped", "drive D: is used but not mapped", "\"401\" is none of 1-400",
        "\"qlxdump\" is none of the eleven converters", "the configuration C:\\QLX\\CONFIG.QLX: not found"})
    EXPECT_NE(check.out.find(problem), std::string::npos) << problem << "\n" << check;
}

// A step's time is its own, and a step a signal ended says which: here the
// first step, a kolvaru that is killed a third of a second after its start.
TEST_F(QlxmigrateTest, AStepEndedByASignalSaysWhichAndHowLongItRan) {
  std::string plan = FullPlan();
  tree_.MakeDir("bin");
  for (const auto& e : fs::directory_iterator(fs::path(harness::ProgramPath("qlxmigrate")).parent_path()))
    fs::create_symlink(e.path(), tree_.path("bin") + "/" + e.path().filename().string());
  fs::remove(tree_.path("bin/kolvaru"));
  WriteText(tree_.path("bin/kolvaru"), "#!/bin/sh\nsleep 0.3\nkill -KILL $$\n");
  fs::permissions(tree_.path("bin/kolvaru"), fs::perms::owner_all);

  harness::RunOptions options;
  options.cwd = tree_.path("work");
  harness::RunResult r =
      harness::Run(tree_.path("bin/qlxmigrate"), {"run", "--report-dir", "killed", plan}, options);
  EXPECT_EQ(r.exit_code, 1) << r;
  const std::string ended = "kolvaru ended by signal 9 (SIGKILL) after ";
  const size_t at = r.out.find(ended);
  ASSERT_NE(at, std::string::npos) << r;
  const double seconds = std::stod(r.out.substr(at + ended.size()));
  EXPECT_GE(seconds, 0.29) << r;
  EXPECT_LT(seconds, 2.0) << r;
  Json report = Report(tree_.path("work/killed"));
  EXPECT_EQ(report["steps"][0]["signal"], 9);
  EXPECT_EQ(report["result"],
            "FAILED: step 1 (kolvaru) ended by signal 9 (SIGKILL); the steps behind it were not run");
  EXPECT_NE(ReadText(tree_.path("work/killed/report.txt")).find("  ended by signal 9 (SIGKILL), 0."),
            std::string::npos);
}

// A plan is data: an edited plan may set no variable but the plan's own,
// and a run of it changes nothing.
TEST_F(QlxmigrateTest, PlanSettingAnotherVariableIsRefusedAndNothingRuns) {
  const std::string plan = FullPlan();
  const std::string planned = ReadText(plan);
  struct Case {
    const char* line;
    const char* problem;
  };
  const Case cases[] = {
      {"LD_PRELOAD=/nowhere/evil.so",
       ": LD_PRELOAD=/nowhere/evil.so: a plan sets only QLX, TASK and QLX_DRIVE_"},
      {"PATH=/nowhere", ": PATH=/nowhere: a plan sets only QLX, TASK and QLX_DRIVE_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteText(plan, ReplaceAll(planned, "TASK=\n", "TASK=\n" + std::string(c.line) + "\n"));
    const auto before = tree_.Snapshot();
    harness::RunResult check = Migrate({"check", plan});
    EXPECT_EQ(check.exit_code, 1) << check;
    EXPECT_NE(check.out.find(c.problem), std::string::npos) << check;
    harness::RunResult run = Migrate({"run", plan});
    EXPECT_EQ(run.exit_code, 1) << run;
    EXPECT_EQ(tree_.Snapshot(), before);
    EXPECT_EQ(tree_.List("work"), std::vector<std::string>{"plan.txt"}) << "no report folder";
  }
}

// The steps see the plan's variables and the caller's TZ, nothing else of
// the caller's environment: a converter that prints its environment, in a
// folder of links that qlxmigrate is started from.
TEST_F(QlxmigrateTest, StepsSeeOnlyThePlansVariablesAndTheTimeZone) {
  const std::string board = FullBoard();
  tree_.MakeDir("bin");
  fs::create_symlink(harness::ProgramPath("qlxmigrate"), tree_.path("bin/qlxmigrate"));
  WriteText(tree_.path("bin/kolvaru"), "#!/bin/sh\ntr '\\0' '\\n' < /proc/$$/environ\n");
  fs::permissions(tree_.path("bin/kolvaru"), fs::perms::owner_all);
  WriteText(tree_.path("work/plan.txt"),
            "QLX=C:\\QLX\nTASK=\nQLX_DRIVE_C=" + board + "\nkolvaru 'C:\\RBBS\\USERS'\n");
  harness::RunOptions options;
  options.cwd = tree_.path("work");
  options.env = {{"TZ", "Europe/Berlin"}, {"LD_LIBRARY_PATH", "/nowhere"}, {"QLX_CALLERS_OWN", "1"}};
  harness::RunResult r =
      harness::Run(tree_.path("bin/qlxmigrate"), {"run", "--report-dir", "report", "plan.txt"}, options);
  ASSERT_TRUE(fs::exists(tree_.path("work/report/steps/01-kolvaru.out.txt"))) << r;
  std::vector<std::string> seen = ActiveLines(ReadText(tree_.path("work/report/steps/01-kolvaru.out.txt")));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"QLX=C:\\QLX", "QLX_DRIVE_C=" + board, "TZ=Europe/Berlin"}));
}

// Only a regular file of sane size is read as a plan, at once.
TEST_F(QlxmigrateTest, PlanThatIsNoSmallRegularFileIsRefused) {
  ASSERT_EQ(::mkfifo(tree_.path("work/fifo").c_str(), 0600), 0);
  tree_.MakeDir("work/folder");
  WriteText(tree_.path("work/long.txt"), "QLX=C:\\QLX\n# " + std::string(10000, 'x') + "\n");
  WriteText(tree_.path("work/large.txt"), std::string(2 << 20, '#'));
  struct Case {
    const char* plan;
    const char* message;
  };
  const Case cases[] = {
      {"fifo", "fifo: is no regular file"},       {"/dev/zero", "/dev/zero: is no regular file"},
      {"folder", "folder: is a folder"},          {"long.txt", "long.txt: line 2 is longer than"},
      {"large.txt", "large.txt: is larger than"},
  };
  for (const Case& c : cases)
    for (const char* command : {"check", "run"}) {
      SCOPED_TRACE(std::string(command) + " " + c.plan);
      harness::RunOptions options;
      options.cwd = tree_.path("work");
      options.timeout_seconds = 10;
      harness::RunResult r = harness::Run("qlxmigrate", {command, c.plan}, options);
      EXPECT_FALSE(r.timed_out) << r;
      EXPECT_EQ(r.exit_code, 2) << r;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r;
    }
}

// Folders whose names hold a newline and a plan line behind it: the plan
// sets and runs what it would without them, and so does check.
TEST_F(QlxmigrateTest, FoundNameCannotAddAPlanLine) {
  const std::string board = FullBoard();
  ASSERT_EQ(Migrate({"plan", "-o", "clean.txt", board}).exit_code, 0);
  const std::vector<std::string> clean = ActiveLines(ReadText(tree_.path("work/clean.txt")));
  ASSERT_EQ(Migrate({"check", "clean.txt"}).exit_code, 0);
  // Two more CONFIG.QLX for the plan to name: "Another CONFIG.QLX, not used: <path>".
  const std::string preload = board + "/Z\nLD_PRELOAD=/x.so\n#", step = board + "/X\nvambelu C:\\SF\n#";
  for (const std::string& folder : {preload, step}) {
    fs::create_directories(folder);
    fs::copy_file(board + "/QLX/CONFIG.QLX", folder + "/CONFIG.QLX");
  }
  harness::RunResult plan = Migrate({"plan", "-o", "plan.txt", board});
  ASSERT_EQ(plan.exit_code, 0) << plan;
  const std::string text = ReadText(tree_.path("work/plan.txt"));
  EXPECT_EQ(ActiveLines(text), clean) << text;
  harness::RunResult check = Migrate({"check", "plan.txt"});
  EXPECT_EQ(check.exit_code, 0) << check;
  EXPECT_EQ(check.out.find("LD_PRELOAD"), std::string::npos) << check;
}

// An old board's folder keeps its code page 437 name: the run still writes
// its report, and report.json is UTF-8 with the raw name beside it.
TEST_F(QlxmigrateTest, Cp437FolderNameStillGetsItsReport) {
  const std::string board = FullBoard();
  const std::string menus = "M\x9aSIK";
  fs::rename(board + "/MENUS", board + "/" + menus);
  ASSERT_EQ(Migrate({"plan", "-o", "plan.txt", board}).exit_code, 0);
  harness::RunResult r = Migrate({"run", "--report-dir", "report", "plan.txt"});
  EXPECT_EQ(r.exit_code, HaveQlxcheck() ? 0 : 1) << r;
  ASSERT_TRUE(fs::exists(tree_.path("work/report/report.json"))) << r;
  Json report;
  ASSERT_NO_THROW(report = Report(tree_.path("work/report")));  // strict: UTF-8 only
  const std::string text = ReadText(tree_.path("work/report/report.txt"));
  EXPECT_NO_THROW((void)Json(text).dump()) << "report.txt is UTF-8";
  EXPECT_NE(text.find("wentiko 'C:\\M\u00dcSIK'"), std::string::npos) << text;
  const Json& wentiko = report["steps"].back();
  EXPECT_EQ(wentiko["program"], "wentiko");
  EXPECT_EQ(wentiko["exit_code"], 0);
  EXPECT_EQ(wentiko["command"], "wentiko 'C:\\M\u00dcSIK'");
  EXPECT_EQ(wentiko["command_hex"], "77656e74696b6f2027433a5c4d9a53494b27");  // the bytes it ran with
}

}  // namespace
