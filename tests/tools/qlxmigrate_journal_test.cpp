// qlxmigrate's transactions on sample boards: a run killed at any moment
// is undone by restore, file for file and time for time; two runs at once
// on one installation, one of them refused; a restore that touches nothing
// outside the installation whatever its report folder says; a restore that
// keeps what came after the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/harness/harness.h"
#include "tests/tools/text_files.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

using tools_test::ReadText;
using tools_test::ReplaceAll;
using tools_test::WriteText;

// Everything below a folder as lstat sees it, links not followed: each
// entry's kind, bytes (a link's target) and modification time.
struct Entry {
  char kind = '?';
  std::string bytes;
  int64_t mtime_ns = 0;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

Tree TreeOf(const std::string& root) {
  Tree tree;
  std::function<void(const std::string&)> walk = [&](const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    Entry e;
    e.mtime_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    const std::string name = path.substr(root.size());
    if (S_ISLNK(st.st_mode)) {
      e.kind = 'l';
      e.bytes = fs::read_symlink(path).string();
    } else if (S_ISDIR(st.st_mode)) {
      e.kind = 'd';
      for (const auto& child : fs::directory_iterator(path)) walk(child.path().string());
    } else if (S_ISREG(st.st_mode)) {
      e.kind = 'f';
      e.bytes = ReadText(path);
    }
    tree[name.empty() ? "." : name] = std::move(e);
  };
  walk(root);
  return tree;
}

// The entries two trees do not share alike, for the failure message.
std::string Differences(const Tree& want, const Tree& got) {
  std::string text;
  for (const auto& [name, e] : want) {
    auto it = got.find(name);
    if (it == got.end()) text += "  gone: " + name + "\n";
    else if (it->second.kind != e.kind || it->second.bytes != e.bytes) text += "  changed: " + name + "\n";
    else if (it->second.mtime_ns != e.mtime_ns) text += "  another time: " + name + "\n";
  }
  for (const auto& [name, e] : got)
    if (!want.count(name)) text += "  left over: " + name + "\n";
  return text;
}

#define EXPECT_SAME_TREE(want, got) EXPECT_TRUE((want) == (got)) << Differences((want), (got))

// Whether some process holds a write lock on the file (an orphaned step
// keeps the installation's lock).
bool Locked(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lk = {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
  close(fd);
  return held;
}

// Starts a run in the folder, its console going nowhere; the process id.
pid_t StartRun(const std::string& cwd, const std::vector<std::string>& args) {
  std::vector<std::string> texts = {harness::ProgramPath("qlxmigrate")};
  texts.insert(texts.end(), args.begin(), args.end());
  const std::string path =
      std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::vector<char*> argv, envp = {const_cast<char*>(path.c_str()), nullptr};
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0 || chdir(cwd.c_str()) != 0)
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Whether the report folder shows the sign: a path in it, or, for a name
// that starts with '-', a step's console file ending so.
bool Shows(const std::string& report, const std::string& sign) {
  std::error_code ec;
  if (!sign.starts_with("-")) return fs::exists(report + "/" + sign, ec);
  for (fs::directory_iterator it(report + "/steps", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().ends_with(sign)) return true;
  return false;
}

class JournalTest : public ::testing::Test {
 public:
  void SetUp() override { tree_.MakeDir("work"); }

  harness::RunResult Migrate(const std::vector<std::string>& args, int timeout = 120) {
    harness::RunOptions options;
    options.cwd = tree_.path("work");
    options.timeout_seconds = timeout;
    return harness::Run("qlxmigrate", args, options);
  }

  // The sample board and its plan, the lists that no table names given
  // their areas; with `large`, a master directory of 100,000 lines, so
  // that grintal's step takes a while.
  std::string Board(bool large = false) {
    harness::RunResult r = harness::Run("qlxsample", {tree_.path("board")}, {});
    EXPECT_EQ(r.exit_code, 0) << r;
    if (large) {
      r = harness::Run("filebases_bench_data",
                       {"master", tree_.path("board/RBBS/MASTER.DIR"), "100000", "400"}, {});
      EXPECT_EQ(r.exit_code, 0) << r;
    }
    EXPECT_EQ(Migrate({"plan", "-o", "plan.txt", tree_.path("board")}).exit_code, 0);
    std::string plan = ReadText(tree_.path("work/plan.txt"));
    plan = ReplaceAll(plan, "# nebroft 'C:\\RBBS\\CDROM' AREA", "nebroft 'C:\\RBBS\\CDROM' 21");
    plan = ReplaceAll(plan, "# paxtile 'C:\\RBBS\\NEW' AREA", "paxtile 'C:\\RBBS\\NEW' 20");
    WriteText(tree_.path("work/plan.txt"), plan);
    return tree_.path("board");
  }

  // A board whose Quilex folders already hold the user base, the message
  // areas and the menus of an earlier run, but no file area: the next run
  // backs up, replaces and extends, and makes files and folders anew.
  void EarlierRun() {
    std::string plan = ReadText(tree_.path("work/plan.txt"));
    for (const char* step : {"demprif", "grintal", "nebroft", "paxtile"})
      plan = ReplaceAll(plan, std::string("\n") + step + " ", std::string("\n# ") + step + " ");
    WriteText(tree_.path("work/earlier.txt"), plan);
    harness::RunResult r = Migrate({"run", "--report-dir", "earlier", "earlier.txt"});
    ASSERT_LE(r.exit_code, 1) << r;
    ASSERT_FALSE(fs::exists(tree_.path("board/QLX/FILES/AREA1")));
    fs::remove_all(tree_.path("work/earlier"));
  }

  Json Journal(const std::string& report) { return Json::parse(ReadText(report + "/manifest.json")); }
  void SetJournal(const std::string& report, const Json& j) {
    WriteText(report + "/manifest.json", j.dump(1));
  }

  std::string Lock() { return tree_.path("board/QLX/QLXMIGRATE.LCK"); }

  harness::TempTree tree_;
};

// Each report folder tampered with as an attacker (or a slip) would: the
// whole restore is refused, also with --force, and nothing is changed
// inside the installation or outside it.
TEST_F(JournalTest, TamperedReportFolderIsRefusedAndNothingChanges) {
  const std::string board = Board();
  EarlierRun();
  harness::RunResult run = Migrate({"run", "--allow-append", "--report-dir", "second", "plan.txt"});
  ASSERT_LE(run.exit_code, 1) << run;
  const std::string outside = tree_.path("outside");
  tree_.Write("outside/secret.txt", "not the installation's\n");
  tree_.MakeDir("outside/folder");
  const std::string users = board + "/QLX/USERS/USERS.BBS";
  ASSERT_TRUE(fs::exists(tree_.path("work/second/backup") + users)) << "the run backed up the user base";

  using Tamper = std::function<void(const std::string& report)>;
  // A file entry of the first step, as an added line would stand.
  auto add_file = [&](Json entry) {
    return [this, entry](const std::string& report) {
      Json j = Journal(report);
      j["steps"][0]["files"].push_back(entry);
      SetJournal(report, j);
    };
  };
  const Json some_state = Journal(tree_.path("work/second"))["steps"][0]["files"][0]["before"];
  ASSERT_TRUE(some_state.is_object());
  struct Case {
    const char* name;
    Tamper tamper;
    const char* said;  // on stderr
  };
  const Case cases[] = {
      {"a created file outside the installation",
       add_file(
           {{"path", outside + "/secret.txt"}, {"before", nullptr}, {"foreseen", true}, {"after", nullptr}}),
       "/outside/secret.txt lies outside the installation's folders"},
      {"a backup of an outside file",
       [&](const std::string& report) {
         add_file({{"path", outside + "/secret.txt"}, {"before", some_state}, {"foreseen", true}})(report);
         fs::create_directories(report + "/backup" + outside);
         WriteText(report + "/backup" + outside + "/secret.txt", "overwritten\n");
       },
       "/outside/secret.txt lies outside the installation's folders"},
      {"a relative entry",
       add_file({{"path", "../../outside/secret.txt"}, {"before", nullptr}, {"foreseen", true}}),
       "../../outside/secret.txt is no absolute, normal path"},
      {"an entry that climbs out",
       add_file({{"path", board + "/QLX/../../outside/secret.txt"}, {"before", nullptr}, {"foreseen", true}}),
       "is no absolute, normal path"},
      {"the installation widened to an outside folder",
       [&](const std::string& report) {
         Json j = Journal(report);
         j["installation"]["folders"].push_back({{"path", outside}});
         j["steps"][0]["files"].push_back(
             {{"path", outside + "/secret.txt"}, {"before", nullptr}, {"foreseen", true}});
         SetJournal(report, j);
       },
       "the installation's folders are not those that the run's plan (plan.txt) finds"},
      {"a link in backup/",
       [&](const std::string& report) {
         fs::remove(report + "/backup" + users);
         fs::create_symlink(outside + "/secret.txt", report + "/backup" + users);
       },
       "/USERS/USERS.BBS is a symbolic link"},
      {"a linked folder in backup/",
       [&](const std::string& report) {
         fs::rename(report + "/backup" + board + "/QLX/USERS", report + "/users");
         fs::create_symlink(report + "/users", report + "/backup" + board + "/QLX/USERS");
       },
       "/QLX/USERS is a symbolic link"},
      {"a link planted in the installation",
       [&](const std::string&) {
         fs::remove(users);
         fs::create_symlink(outside + "/secret.txt", users);
       },
       "/QLX/USERS/USERS.BBS is a symbolic link"},
      {"a linked folder planted in the installation",
       [&](const std::string&) {
         fs::rename(board + "/QLX/FILES/AREA1", outside + "/folder/AREA1");
         fs::create_symlink(outside + "/folder/AREA1", board + "/QLX/FILES/AREA1");
       },
       "/QLX/FILES/AREA1 is a symbolic link"},
      {"a FIFO as the manifest",
       [&](const std::string& report) {
         fs::remove(report + "/manifest.json");
         ASSERT_EQ(mkfifo((report + "/manifest.json").c_str(), 0600), 0);
       },
       "manifest.json: is no regular file"},
      {"a link to /dev/zero as the manifest",
       [&](const std::string& report) {
         fs::remove(report + "/manifest.json");
         fs::create_symlink("/dev/zero", report + "/manifest.json");
       },
       "manifest.json: is a symbolic link"},
      {"a manifest larger than any journal",
       [&](const std::string& report) { WriteText(report + "/manifest.json", std::string(65 << 20, ' ')); },
       "manifest.json: is larger than"},
  };
  const std::string pristine = tree_.path("pristine");
  fs::rename(board, pristine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* force : {"", "--force"}) {
      fs::remove_all(board);
      fs::remove_all(tree_.path("work/case"));
      ASSERT_EQ(harness::Run("/bin/cp", {"-a", pristine, board}, {}).exit_code, 0);
      ASSERT_EQ(
          harness::Run("/bin/cp", {"-a", tree_.path("work/second"), tree_.path("work/case")}, {}).exit_code,
          0);
      c.tamper(tree_.path("work/case"));
      const Tree installation = TreeOf(board), elsewhere = TreeOf(outside);
      std::vector<std::string> args = {"restore", "case"};
      if (*force) args.insert(args.begin() + 1, force);
      harness::RunResult r = Migrate(args, 20);
      EXPECT_FALSE(r.timed_out) << r;
      EXPECT_EQ(r.exit_code, 2) << r;
      EXPECT_NE(r.err.find(c.said), std::string::npos) << c.said << "\n" << r;
      EXPECT_NE(r.err.find("nothing restored"), std::string::npos) << r;
      EXPECT_SAME_TREE(installation, TreeOf(board));
      EXPECT_SAME_TREE(elsewhere, TreeOf(outside));
      EXPECT_FALSE(fs::exists(fs::symlink_status(Lock())));
      fs::remove_all(outside + "/folder/AREA1");
    }
  }
}

// Run, restore, the same migration by hand, then the first restore again:
// the later files stay. A report folder marked restored says so; one whose
// mark is gone finds the files changed and names them.
TEST_F(JournalTest, StaleRestoreKeepsTheLaterFiles) {
  const std::string board = Board();
  ASSERT_LE(Migrate({"run", "--report-dir", "first", "plan.txt"}).exit_code, 1);
  const Json run_journal = Journal(tree_.path("work/first"));
  harness::RunResult restored = Migrate({"restore", "first"});
  ASSERT_EQ(restored.exit_code, 0) << restored;
  harness::RunOptions by_hand;
  by_hand.cwd = tree_.path("work");
  by_hand.env = {{"QLX_DRIVE_C", board}, {"QLX", "C:\\QLX"}};
  for (const std::vector<std::string>& step :
       {std::vector<std::string>{"kolvaru", "C:\\RBBS\\USERS"}, {"grintal", "C:\\RBBS\\MASTER.DIR"}}) {
    harness::RunResult r = harness::Run(step[0], {step[1]}, by_hand);
    ASSERT_EQ(r.exit_code, 0) << r;
  }
  const Tree later = TreeOf(board);
  ASSERT_TRUE(later.count("/QLX/USERS/USERS.BBS"));

  struct Case {
    const char* name;
    bool unmark;
    int exit_code;
    const char* said;  // on stdout or stderr
  };
  const Case cases[] = {
      {"marked restored", false, 0, "already restored"},
      {"the mark gone", true, 1, "/QLX/USERS/USERS.BBS has another time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unmark) SetJournal(tree_.path("work/first"), run_journal);
    harness::RunResult r = Migrate({"restore", "first"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r;
    EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.said << "\n" << r;
    EXPECT_SAME_TREE(later, TreeOf(board));
  }
}

// A file the run wrote and someone changed since: named, and nothing is
// put back until --force says so.
TEST_F(JournalTest, FileChangedAfterTheRunIsNamedAndKeptWithoutForce) {
  const std::string board = Board();
  EarlierRun();
  const Tree before = TreeOf(board);
  ASSERT_LE(Migrate({"run", "--allow-append", "--report-dir", "run", "plan.txt"}).exit_code, 1);
  const std::string list = board + "/QLX/FILES/AREA1/FILE020.BBS";
  std::ofstream(list, std::ios::binary | std::ios::app) << std::string(110, 'x');
  const Tree changed = TreeOf(board);
  for (const char* dry : {"--dry-run", ""}) {
    SCOPED_TRACE(*dry ? "dry run" : "restore");
    std::vector<std::string> args = {"restore", "run"};
    if (*dry) args.insert(args.begin() + 1, dry);
    harness::RunResult r = Migrate(args);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_NE(r.err.find("1 file has changed since the run left them"), std::string::npos) << r;
    EXPECT_NE(r.err.find(list + " holds"), std::string::npos) << r;
    EXPECT_SAME_TREE(changed, TreeOf(board));
  }
  harness::RunResult forced = Migrate({"restore", "--force", "run"});
  EXPECT_EQ(forced.exit_code, 0) << forced;
  EXPECT_SAME_TREE(before, TreeOf(board));
}

// Two runs of one plan started together: one runs, the other is refused
// before it changes anything and names the one that runs; so is a restore
// while a run goes on.
TEST_F(JournalTest, TwoRunsAtOnceOneIsRefusedNamingTheOther) {
  Board(true);
  const std::string headers = tree_.path("board/QLX/MSGS/AREA1/MSGH001.BBS");
  const std::string pristine = tree_.path("pristine");
  ASSERT_EQ(harness::Run("/bin/cp", {"-a", tree_.path("board"), pristine}, {}).exit_code, 0);
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    fs::remove_all(tree_.path("board"));
    ASSERT_EQ(harness::Run("/bin/cp", {"-a", pristine, tree_.path("board")}, {}).exit_code, 0);
    fs::remove_all(tree_.path("work/a"));
    fs::remove_all(tree_.path("work/b"));
    harness::RunResult a, b;
    std::thread first([&] { a = Migrate({"run", "--report-dir", "a", "plan.txt"}); });
    std::thread second([&] { b = Migrate({"run", "--report-dir", "b", "plan.txt"}); });
    first.join();
    second.join();
    const bool a_refused = a.err.find("is in use by") != std::string::npos;
    const harness::RunResult& ran = a_refused ? b : a;
    const harness::RunResult& refused = a_refused ? a : b;
    const std::string winner = tree_.path(a_refused ? "work/b" : "work/a");
    const std::string loser = tree_.path(a_refused ? "work/a" : "work/b");
    EXPECT_LE(ran.exit_code, 1) << ran;
    EXPECT_NE(ran.out.find("Result: "), std::string::npos) << ran;
    EXPECT_EQ(refused.exit_code, 1) << refused;
    EXPECT_NE(refused.err.find("not run: the installation " + tree_.path("board/QLX") +
                               " is in use by qlxmigrate run (pid "),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.err.find(", started 20"), std::string::npos) << refused;
    EXPECT_NE(refused.err.find("report folder " + winner + ")"), std::string::npos) << refused;
    EXPECT_FALSE(fs::exists(loser)) << "the refused run leaves no report folder";
    EXPECT_EQ(fs::file_size(headers), 4u * 186) << "the messages written once";
  }

  // A restore while a run holds the installation is refused too, and so
  // is its dry run: both name the run.
  const pid_t pid = StartRun(tree_.path("work"), {"run", "--allow-append", "--report-dir", "c", "plan.txt"});
  ASSERT_GT(pid, 0);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!Shows(tree_.path("work/c"), "-grintal.out.txt") && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (const char* dry : {"--dry-run", ""}) {
    std::vector<std::string> args = {"restore", "c"};
    if (*dry) args.insert(args.begin() + 1, dry);
    harness::RunResult r = Migrate(args);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_NE(r.err.find("nothing restored: the installation " + tree_.path("board/QLX") + " is in use by qlxmigrate run (pid " +
                         std::to_string(pid) + ", started 20"),
              std::string::npos)
        << r;
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1);
}

// SIGKILL of qlxmigrate at moments of each phase of a run (the journal
// first written, the backup, the start of each kind of step, the middle of
// a long one, qlxcheck, the report) and at moments spread over the run's
// time, then restore: the installation is the one before the run, file for
// file and time for time, folders included, and nothing is left over. A
// step still running when qlxmigrate is killed goes on and keeps the
// installation locked; the restore comes once it has ended.
class InterruptTest : public JournalTest, public ::testing::WithParamInterface<int> {};

// The signal of each moment: SIGKILL for every one, or SIGTERM, SIGINT and
// SIGHUP in turn, which qlxmigrate passes on to the step and waits for.
int SignalOf(int kind, size_t moment) {
  constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};
  return kind == SIGKILL ? SIGKILL : kCaught[moment % 3];
}

TEST_P(InterruptTest, AtAnyMomentIsUndoneByRestore) {
  const int kind = GetParam();
  const std::string board = Board(true);
  EarlierRun();
  const std::string pristine = tree_.path("pristine"), report = tree_.path("work/run");
  ASSERT_EQ(harness::Run("/bin/cp", {"-a", board, pristine}, {}).exit_code, 0);
  const Tree before = TreeOf(board);
  const std::vector<std::string> run = {"run", "--allow-append", "--report-dir", "run", "plan.txt"};

  // The whole run once, for its length.
  const auto start = Clock::now();
  harness::RunResult whole = Migrate(run);
  ASSERT_LE(whole.exit_code, 1) << whole;
  const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  ASSERT_EQ(Migrate({"restore", "run"}).exit_code, 0);
  EXPECT_SAME_TREE(before, TreeOf(board));

  struct Moment {
    std::string name;
    std::string sign;  // what the report folder shows first ("" none)
    std::chrono::milliseconds after;
  };
  using std::chrono::milliseconds;
  std::vector<Moment> moments = {
      {"as the journal is first written", "manifest.json", milliseconds(0)},
      {"while backing up", "backup" + board + "/QLX/USERS/USERS.BBS", milliseconds(0)},
      {"as the first step starts", "-kolvaru.out.txt", milliseconds(0)},
      {"during demprif", "-demprif.out.txt", milliseconds(2)},
      {"as grintal starts", "-grintal.out.txt", milliseconds(0)},
      {"in the middle of grintal", "-grintal.out.txt", milliseconds(150)},
      {"as the message areas are made", "-jasprim.out.txt", milliseconds(0)},
      {"as torsema starts", "-torsema.out.txt", milliseconds(1)},
      {"as the menus are made", "-wentiko.out.txt", milliseconds(0)},
      {"while qlxcheck runs", "qlxcheck.json", milliseconds(0)},
      {"while the report is written", "report.json", milliseconds(0)},
  };
  for (int tenth : {1, 3, 5, 7, 9})
    moments.push_back({std::to_string(tenth * 10) + "% into the run", "", length * tenth / 10});

  for (size_t k = 0; k < moments.size(); ++k) {
    const Moment& m = moments[k];
    const int signal = SignalOf(kind, k);
    SCOPED_TRACE(m.name + ", " + strsignal(signal));
    fs::remove_all(board);
    fs::remove_all(report);
    ASSERT_EQ(harness::Run("/bin/cp", {"-a", pristine, board}, {}).exit_code, 0);
    const pid_t pid = StartRun(tree_.path("work"), run);
    ASSERT_GT(pid, 0);
    int status = 0;
    bool ended = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!m.sign.empty() && !Shows(report, m.sign) && Clock::now() < deadline && !ended) {
      ended = waitpid(pid, &status, WNOHANG) == pid;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(ended) << "the run ended before it showed " << m.sign;
    std::this_thread::sleep_for(m.after);
    kill(pid, signal);
    if (!ended) waitpid(pid, &status, 0);
    if (signal != SIGKILL && !ended) {
      // It waited for its step and said where it stopped, and no step of it
      // outlives it.
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      const int code = WEXITSTATUS(status);
      if (code == 128 + signal && fs::exists(report + "/report.json")) {
        const Json said = Json::parse(ReadText(report + "/report.json"));
        EXPECT_NE(said["result"].get<std::string>().find("interrupted"), std::string::npos) << said["result"];
      } else {
        EXPECT_TRUE(code == 128 + signal || code <= 1) << "exit " << code;
      }
      EXPECT_FALSE(Locked(Lock())) << "a step outlived qlxmigrate";
      if (m.after.count() == 150) {
        const Json said = Json::parse(ReadText(report + "/report.json"));
        EXPECT_EQ(said["result"], "interrupted at step 3 of 8 by SIG" + std::string(sigabbrev_np(signal)));
        harness::RunResult status_now = Migrate({"status"});
        EXPECT_NE(status_now.out.find("interrupted at step 3 of 8 by SIG"), std::string::npos) << status_now;
      }
    }
    while (Locked(Lock()) && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(Locked(Lock())) << "a step of the killed run still holds the installation";
    if (m.after.count() == 150 && signal == SIGKILL) {
      harness::RunResult status_now = Migrate({"status"});
      EXPECT_NE(status_now.out.find("interrupted at step 3 of 8 (grintal)"), std::string::npos) << status_now;
      EXPECT_NE(status_now.out.find("undo: qlxmigrate restore " + report), std::string::npos) << status_now;
    }
    harness::RunResult r = Migrate({"restore", "run"});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_SAME_TREE(before, TreeOf(board));
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return param.param == SIGKILL ? std::string("Killed") : std::string("Caught");
                         });

}  // namespace
