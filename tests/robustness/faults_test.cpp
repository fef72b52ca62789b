// Faults from outside, end to end: a full disk, a folder that takes no
// writes, a target that another program holds, a run cut off mid-way. The
// harness checks after every run that the sources kept their bytes and
// times.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/upcase.h"
#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"
#include "tests/robustness/robustness.h"

namespace robustness {
namespace {

using harness::Installation;
using harness::RunResult;
using Clock = std::chrono::steady_clock;

constexpr char kPrlimit[] = "/usr/bin/prlimit";

// The sources of one program's run, and its arguments.
struct RunSetup {
  std::string program;
  void (*prepare)(Installation&);
  std::vector<std::string> (*args)(const Installation&);
};

void Users(Installation& q) { q.tree.Write("RBBS/USERS.DEF", RbbsUsers(3000)); }
std::vector<std::string> UsersArgs(const Installation& q) { return {q.tree.path("RBBS/USERS.DEF")}; }

void Messages(Installation& q) { WriteHudsonBase(q.tree, "HUDSON", 3000, 2); }
std::vector<std::string> MessagesArgs(const Installation& q) { return {q.tree.path("HUDSON")}; }

void Master(Installation& q) {
  std::string master;
  for (int i = 0; i < 5000; ++i)
    master += MasterLine("F" + std::to_string(i) + ".ZIP", i, "a file", 1 + i % 2) + "\r\n";
  q.tree.Write("RBBS/MASTER.DIR", master);
}
std::vector<std::string> MasterArgs(const Installation& q) { return {q.tree.path("RBBS/MASTER.DIR")}; }

void Menus(Installation& q) {
  Bytes menu(167 * 400, '\0');
  q.tree.Write("OLD/MAIN.MNU", menu);
}
std::vector<std::string> MenusArgs(const Installation& q) { return {q.tree.path("OLD")}; }

// A whole FILES.RA with its first area alone named, listing one file.
void RaFileBase(Installation& q) {
  Bytes ra(126 * 200, '\0');
  harness::PutText(ra, 0, "Utilities");
  harness::PutText(ra, 32, q.tree.path("DL"));
  q.tree.Write("RA/FILES.RA", ra);
  q.tree.Write("DL/FILES.BBS", "A.ZIP        Alpha\r\n");
  q.tree.Write("DL/A.ZIP", "a");
  q.tree.SetMtime("DL/A.ZIP", 1995, 6, 7);
}
std::vector<std::string> RaArgs(const Installation& q) { return {q.tree.path("RA")}; }

// A program of each kind that writes: a user base, message areas, file
// lists, menus.
const RunSetup kWriters[] = {{"kolvaru", Users, UsersArgs},
                             {"torsema", Messages, MessagesArgs},
                             {"grintal", Master, MasterArgs},
                             {"wentiko", Menus, MenusArgs}};

void AllRecordsWhole(const Installation& q, const std::string& relative, size_t record_size) {
  if (q.tree.Exists(relative)) {
    EXPECT_EQ(q.tree.Size(relative) % record_size, 0u) << relative;
  }
}

// A file size limit stands for a full disk: every program stops with
// error 101, and what it wrote is whole records, each header pointing at
// its whole text.
TEST(FullDisk, EndsWithError101AndLeavesWholeRecords) {
  if (access(kPrlimit, X_OK) != 0) GTEST_SKIP() << "no " << kPrlimit;
  for (const RunSetup& s : kWriters) {
    SCOPED_TRACE(s.program);
    Installation q;
    s.prepare(q);
    std::vector<std::string> args = {"--fsize=50000", harness::ProgramPath(s.program)};
    for (const std::string& a : s.args(q)) args.push_back(a);
    RunResult r = q.Run(kPrlimit, args);
    EXPECT_EQ(r.exit_code, 101) << r;
    EXPECT_EQ(r.err.rfind("Runtime error 101 at ", 0), 0u) << r.err;
    AllRecordsWhole(q, "QLX/USERS/USERS.BBS", 128);
    AllRecordsWhole(q, "QLX/USERS/USERSEXT.BBS", 192);
    AllRecordsWhole(q, "QLX/FILES/AREA1/FILE001.BBS", filebases_test::kListRecord);
    AllRecordsWhole(q, "QLX/FILES/AREA1/FILE002.BBS", filebases_test::kListRecord);
    AllRecordsWhole(q, "QLX/MENUS/MAIN.MNU", 199);
    for (int board = 1; board <= 3; ++board) {
      std::string n = "00" + std::to_string(board);
      if (q.tree.Exists("QLX/MSGS/AREA1/MSGH" + n + ".BBS")) {
        CheckArea(q.tree.Read("QLX/MSGS/AREA1/MSGH" + n + ".BBS"),
                  q.tree.Read("QLX/MSGS/AREA1/MSGT" + n + ".BBS"));
      }
    }
  }
}

// Too few file handles: every program ends with error 4, never taking a
// folder it could not read for a missing one. The fewest handles a program
// starts with (the test's process may hand down some of its own) leave
// it room for CONFIG.QLX but not for a source and a target at once.
TEST(OutOfHandles, EndsWithError4) {
  if (access(kPrlimit, X_OK) != 0) GTEST_SKIP() << "no " << kPrlimit;
  for (const RunSetup& s : kWriters) {
    SCOPED_TRACE(s.program);
    Installation q;
    s.prepare(q);
    RunResult r;
    for (int handles = 4; handles <= 64; ++handles) {
      std::vector<std::string> args = {"--nofile=" + std::to_string(handles),
                                       harness::ProgramPath(s.program)};
      for (const std::string& a : s.args(q)) args.push_back(a);
      harness::RunOptions options = q.Options();
      // The leak checker needs handles of its own at the exit.
      options.env["ASAN_OPTIONS"] = "detect_leaks=0";
      q.WriteConfig();
      r = harness::Run(kPrlimit, args, options);
      if (r.exit_code != 127) break;  // the loader found no handle for a library
    }
    EXPECT_EQ(r.exit_code, 4) << r;
    EXPECT_EQ(r.err.rfind("Runtime error 4 at ", 0), 0u) << r.err;
    EXPECT_EQ(r.out.find("Not Found"), std::string::npos) << r.out;
    // A folder it could not read for want of a handle is named with the reason.
    if (r.err.find("cannot be read") != std::string::npos) {
      EXPECT_NE(r.err.find("cannot be read: too many open files"), std::string::npos) << r.err;
    }
  }
}

// The descriptors beyond the standard three that a child of this process
// starts with: those not closed on exec.
int InheritedHandles() {
  int count = 0;
  for (int fd = 3; fd < 1024; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ++count;
  }
  return count;
}

// A run's console text with its tree's root (as given and in capitals) as
// "<root>", so that runs in two trees compare.
std::string Rooted(std::string text, const Installation& q) {
  for (const std::string& root : {q.tree.root(), dos::UpCase(q.tree.root())})
    for (size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
      text.replace(at, root.size(), "<root>");
  return text;
}

// The files of the installation's folders with their sizes.
std::map<std::string, uint64_t> Sizes(const Installation& q) {
  std::map<std::string, uint64_t> sizes;
  for (const auto& [name, file] : q.tree.Snapshot("QLX")) sizes[name] = file.first.size();
  return sizes;
}

// The folders kept open give their descriptors up when a file needs one:
// a run needs no more than the files it holds open at once and the
// standard three, and does with them what it does without a limit.
TEST(FewHandles, AreTheFilesOpenAtOnceAndTheStandardThree) {
  if (access(kPrlimit, X_OK) != 0) GTEST_SKIP() << "no " << kPrlimit;
  const struct {
    RunSetup setup;
    int files_at_once;
  } cases[] = {
      {kWriters[0], 3},                      // USERS.DEF, USERS.BBS, USERSEXT.BBS
      {kWriters[1], 4},                      // MSGHDR.BBS, MSGTXT.BBS, an area's pair
      {kWriters[2], 2},                      // the master directory, a file list
      {kWriters[3], 2},                      // a menu and its target
      {{"demprif", RaFileBase, RaArgs}, 3},  // FILEPATH.QLX, FILES.BBS, its file list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup.program);
    Installation free_run, limited;
    c.setup.prepare(free_run);
    c.setup.prepare(limited);
    const RunResult expected = free_run.Run(c.setup.program, c.setup.args(free_run), "14\n");
    ASSERT_EQ(expected.exit_code, 0) << expected;
    const int handles = 3 + c.files_at_once + InheritedHandles();
    std::vector<std::string> args = {"--nofile=" + std::to_string(handles),
                                     harness::ProgramPath(c.setup.program)};
    for (const std::string& a : c.setup.args(limited)) args.push_back(a);
    harness::RunOptions options = limited.Options();
    options.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak checker needs handles of its own
    options.stdin_text = "14\n";
    limited.WriteConfig();
    const RunResult r = harness::Run(kPrlimit, args, options);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(Rooted(r.out, limited), Rooted(expected.out, free_run));
    EXPECT_EQ(Sizes(limited), Sizes(free_run));
  }
}

// A folder that takes no new files: the create is denied, error 5, or the
// program's own message where it has one.
TEST(ReadOnlyTarget, CreateIsDeniedWithError5) {
  const struct {
    RunSetup setup;
    std::string folder;  // made read-only after the folders are there
    int exit_code;
    std::string err_or_out;  // start of stderr, or a line of stdout for exit code 0
  } cases[] = {
      {{"kolvaru", Users, UsersArgs}, "QLX/USERS", 5, "Runtime error 5 at create "},
      {{"torsema", Messages, MessagesArgs}, "QLX/MSGS/AREA1", 5, "Runtime error 5 at create "},
      {{"grintal", Master, MasterArgs}, "QLX/FILES/AREA1", 5, "Runtime error 5 at create "},
      {{"wentiko", Menus, MenusArgs}, "QLX/MENUS", 5, "Runtime error 5 at create "},
      {{"hurmold", [](Installation& q) { q.tree.Write("RBBS/LIDX.DEF", "C:\\FILES\r\n"); },
        [](const Installation& q) { return std::vector<std::string>{q.tree.path("RBBS")}; }},
       "QLX",
       0,
       "Can Not Create FILEPATH.QLX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup.program);
    Installation q;
    for (const char* dir : {"QLX/MSGS/AREA1", "QLX/MSGS/AREA2", "QLX/FILES/AREA1", "QLX/FILES/AREA2",
                            "QLX/FILES/AREA3", "QLX/FILES/AREA4"})
      q.tree.MakeDir(dir);
    c.setup.prepare(q);
    q.WriteConfig();
    ReadOnlyFolder read_only(q.tree, c.folder);
    if (!read_only.ok()) GTEST_SKIP() << "nothing makes a folder read-only to this process here";
    RunResult r = q.Run(c.setup.program, c.setup.args(q));
    EXPECT_EQ(r.exit_code, c.exit_code) << r;
    if (c.exit_code != 0) {
      EXPECT_EQ(r.err.rfind(c.err_or_out, 0), 0u) << r.err;
    } else {
      EXPECT_NE(r.out.find(c.err_or_out), std::string::npos) << r.out;
    }
  }
}

// Another program holds the target exclusively. Where a program waits for
// a while, it gives up with error 5 after its bounded tries, and goes on
// when the holder lets go during them; the others refuse at once. The
// held file keeps its bytes.
TEST(HeldTarget, IsReportedAsError5AfterTheBoundedTries) {
  using filebases_test::ListEntry;
  const struct {
    RunSetup setup;
    std::string held;
    // The run-time error's operation and path as the program names it.
    std::string operation;
    std::string (*dos_path)(const Installation&);
    int min_wait_ms;  // the bounded tries: 20, 100 ms apart
    // The held file list after a run whose holder lets go 400 ms into it.
    std::vector<ListEntry> released = {};
  } cases[] = {
      {{"kolvaru", Users, UsersArgs},
       "QLX/USERS/USERS.BBS",
       "create",
       [](const Installation& q) { return q.config.user_base_path + "USERS.BBS"; },
       0},
      {{"torsema", Messages, MessagesArgs},
       "QLX/MSGS/AREA1/MSGH001.BBS",
       "open",
       [](const Installation& q) { return q.config.message_path + "AREA1\\MSGH001.BBS"; },
       0},
      {{"wentiko", Menus, MenusArgs},
       "QLX/MENUS/MAIN.MNU",
       "create",
       [](const Installation& q) { return q.config.menu_path + "MAIN.MNU"; },
       0},
      {{"hurmold", [](Installation& q) { q.tree.Write("RBBS/LIDX.DEF", "C:\\FILES\r\n"); },
        [](const Installation& q) { return std::vector<std::string>{q.tree.path("RBBS")}; }},
       "QLX/FILES.QLX",
       "create",
       [](const Installation& q) { return dos::UpCase(q.tree.path("QLX")) + "\\FILES.QLX"; },
       0},
      {{"grintal",
        [](Installation& q) { q.tree.Write("RBBS/MASTER.DIR", MasterLine("A.ZIP", 1, "a", 1) + "\r\n"); },
        MasterArgs},
       "QLX/FILES/AREA1/FILE001.BBS",
       "open",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE001.BBS"; },
       1800,
       {{"A.ZIP", "a", 1, harness::Packed(1993, 1, 15)}}},
      {{"demprif", RaFileBase, RaArgs},
       "QLX/FILES/AREA1/FILE001.BBS",
       "create",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE001.BBS"; },
       1800,
       {{"A.ZIP", "Alpha", 1, harness::Packed(1995, 6, 7)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup.program);
    Installation q;
    for (const char* dir : {"QLX/MSGS/AREA1", "QLX/FILES/AREA1"}) q.tree.MakeDir(dir);
    c.setup.prepare(q);
    q.tree.Write(c.held, "held by another program");
    if (c.held.find("MSGH") != std::string::npos) q.tree.Write("QLX/MSGS/AREA1/MSGT001.BBS", "");
    auto holder = std::make_unique<HeldFile>(q.tree.path(c.held));
    ASSERT_TRUE(holder->ok());
    auto start = Clock::now();
    RunResult r = q.Run(c.setup.program, c.setup.args(q), "14\n");
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(r.exit_code, 5) << r;
    EXPECT_EQ(r.err, "Runtime error 5 at " + c.operation + " " + c.dos_path(q) + " (" + q.tree.path(c.held) +
                         ").\n");
    EXPECT_GE(waited, c.min_wait_ms);
    EXPECT_LT(waited, c.min_wait_ms + 5000);
    holder->Release();
    EXPECT_EQ(q.tree.Read(c.held), "held by another program");
    if (c.min_wait_ms == 0) continue;

    q.tree.Write(c.held, "");  // an empty list, which grintal extends and demprif replaces
    holder = std::make_unique<HeldFile>(q.tree.path(c.held));
    ASSERT_TRUE(holder->ok());
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      holder->Release();
    });
    r = q.Run(c.setup.program, c.setup.args(q), "14\n");
    release.join();
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(filebases_test::ListEntries(q.tree.Read(c.held)), c.released);
  }
}

// A run cut off by a signal while it waits for its console, with buffers
// half full: every header on disk points at whole text.
TEST(InterruptedTorsema, LeavesEveryHeaderPointingAtWholeText) {
  for (int signal : {SIGINT, SIGKILL}) {
    SCOPED_TRACE(signal);
    Installation q;
    q.tree.MakeDir("QLX/MSGS/AREA1");
    WriteHudsonBase(q.tree, "HUDSON", 60000, 1);
    q.WriteConfig();
    const auto sources = q.SourceSnapshot();
    int status = RunUntilStalledThenSignal(harness::ProgramPath("torsema"), {q.tree.path("HUDSON")},
                                           q.Options(), q.tree.path("QLX/MSGS/AREA1/MSGH001.BBS"), signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    size_t headers = 0;
    for (const char* n : {"001", "002", "003"}) {
      std::string h = std::string("QLX/MSGS/AREA1/MSGH") + n + ".BBS";
      std::string t = std::string("QLX/MSGS/AREA1/MSGT") + n + ".BBS";
      if (q.tree.Exists(h)) headers += CheckArea(q.tree.Read(h), q.tree.Read(t));
    }
    EXPECT_GT(headers, 0u) << "the run was stopped before it wrote anything";
    EXPECT_LT(headers, 60000u) << "the run was not stopped mid-way";
    const auto after = q.SourceSnapshot();
    EXPECT_EQ(after.size(), sources.size());
    for (const auto& [name, state] : sources) {
      EXPECT_TRUE(after.count(name) && after.at(name).digest == state.digest &&
                  after.at(name).mtime_ns == state.mtime_ns)
          << name;
    }
  }
}

}  // namespace
}  // namespace robustness
