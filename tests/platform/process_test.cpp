// Child processes as the migration tool runs the converters: environment,
// typed input, captured output, how and when each ended, the signals passed
// on to it, its end with the tool's; the file system's write-back.
#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system.h"
#include "tests/harness/harness.h"

namespace {

// A file that cannot be opened gives an empty string, so missing output shows up as a failed
// comparison in the caller.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Standard output and standard error go to separate files in the tree, out and err, which the
// tests read back with Slurp after the run.
dos::ChildProgram Shell(const harness::TempTree& tree, const std::string& script) {
  dos::ChildProgram p;
  p.path = "/bin/sh";
  p.args = {"-c", script};
  p.stdout_path = tree.path("out");
  p.stderr_path = tree.path("err");
  return p;
}

TEST(ChildTest, EnvironmentIsOursWithTheChangesOnTop) {
  harness::TempTree tree;
  dos::SetEnv("QLX_TEST_KEPT", "kept");
  dos::SetEnv("QLX_TEST_DROPPED", "x");
  dos::SetEnv("QLX_TEST_REPLACED", "old");
  // The form ${NAME-unset} prints its default only if the variable does not exist; one that was
  // merely emptied would print nothing, so this tells removal from blanking.
  dos::ChildProgram p = Shell(tree, "echo \"$QLX_TEST_KEPT/${QLX_TEST_DROPPED-unset}/$QLX_TEST_REPLACED\"");
  p.unset = {"QLX_TEST_DROPPED"};
  p.set = {{"QLX_TEST_REPLACED", "C:\\QLX"}};
  dos::ChildResult r = dos::RunChild(p);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Slurp(tree.path("out")), "kept/unset/C:\\QLX\n");
  dos::UnsetEnv("QLX_TEST_DROPPED");
  // An unset variable reads as an empty string, so GetEnv alone cannot tell it from an empty one.
  EXPECT_EQ(dos::GetEnv("QLX_TEST_DROPPED"), "");
}

TEST(ChildTest, TypedInputOutputsAndExitCode) {
  harness::TempTree tree;
  dos::ChildProgram p = Shell(tree, "read n; echo \"column $n\"; echo oops >&2; exit 3");
  p.stdin_text = "14\n";
  dos::ChildResult r = dos::RunChild(p);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(Slurp(tree.path("out")), "column 14\n");
  EXPECT_EQ(Slurp(tree.path("err")), "oops\n");
}

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits up to five seconds for a file the child writes.
bool AppearsSoon(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    if (std::ifstream(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ChildTest, RealTimeAndTicksWhileItRuns) {
  harness::TempTree tree;
  int ticks = 0;
  dos::ChildResult r = dos::RunChild(Shell(tree, "sleep 0.3"), [&] { ++ticks; });
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_GE(r.seconds, 0.29);
  EXPECT_LT(r.seconds, 1.0);
  EXPECT_GE(ticks, 2);
}

// A child's end is seen when it comes, not at the next look: a program that
// ends at once takes about a millisecond, far below any pause between looks,
// also with a tick given.
TEST(ChildTest, TheEndIsSeenAtOnce) {
  harness::TempTree tree;
  dos::ChildProgram p;
  p.path = "/bin/true";
  double fastest = 1, fastest_reported = 1;
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point start = Clock::now();
    dos::ChildResult r = dos::RunChild(p, [] {});
    fastest = std::min(fastest, SecondsSince(start));
    fastest_reported = std::min(fastest_reported, r.seconds);
    ASSERT_EQ(r.exit_code, 0) << r.error;
  }
  EXPECT_LT(fastest, 0.015);
  EXPECT_LT(fastest_reported, 0.015);
  EXPECT_GT(fastest_reported, 0);
}

TEST(ChildTest, HowItEndedIsNamed) {
  struct Case {
    const char* script;
    int exit_code, signal;
    const char* ending;
  } cases[] = {
      {"exit 0", 0, 0, "ended with 0"},
      {"exit 3", 3, 0, "ended with 3"},
      {"kill -KILL $$", -1, 9, "ended by signal 9 (SIGKILL)"},
      {"kill -HUP $$", -1, 1, "ended by signal 1 (SIGHUP)"},
  };
  harness::TempTree tree;
  for (const Case& c : cases) {
    dos::ChildResult r = dos::RunChild(Shell(tree, c.script));
    ASSERT_TRUE(r.started) << c.script << ": " << r.error;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.script;
    EXPECT_EQ(r.signal, c.signal) << c.script;
    EXPECT_EQ(r.Ending(), c.ending) << c.script;
  }
  EXPECT_EQ(dos::SignalName(15), "SIGTERM");
  EXPECT_EQ(dos::SignalName(200), "signal 200");
  dos::ChildResult missing;
  missing.error = "cannot run x: No such file or directory";
  EXPECT_EQ(missing.Ending(), "could not start: cannot run x: No such file or directory");
}

// The child leads a process group of its own, apart from ours: a signal at
// the terminal reaches the tool, which decides what the child gets.
TEST(ChildTest, InAProcessGroupOfItsOwn) {
  harness::TempTree tree;
  dos::ChildResult r = dos::RunChild(Shell(tree, "read -r stat < /proc/$$/stat; echo $$ $stat"));
  ASSERT_EQ(r.exit_code, 0) << r.error;
  std::istringstream line(Slurp(tree.path("out")));
  std::string pid, same_pid, name, state, parent, group;
  line >> pid >> same_pid >> name >> state >> parent >> group;
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, std::to_string(getpgrp()));
}

// The signals this test sends itself while the child runs reach the child's
// group: its shell sees each (and its sleep ends with it), and the tool
// knows which came.
TEST(InterruptTest, EachSignalIsPassedOnToTheChildsGroup) {
  struct Case {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}};
  for (const Case& c : cases) {
    // Whatever started the test may have left one ignored, which would
    // stay ignored.
    std::signal(c.signal, SIG_DFL);
    harness::TempTree tree;
    dos::InterruptForwarding forwarding;
    dos::ChildResult r =
        dos::RunChild(Shell(tree, std::string("trap 'echo ") + c.name + " >" + tree.path("seen") +
                                      "; exit 7' " + c.name + "; : >" + tree.path("ready") +
                                      "; i=0; while [ $i -lt 250 ]; do sleep 0.02; i=$((i + 1)); done"),
                      [&, sent = false]() mutable {
                        if (!sent && std::ifstream(tree.path("ready")))
                          sent = ::kill(getpid(), c.signal) == 0;
                      });
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(Slurp(tree.path("seen")), std::string(c.name) + "\n");
    EXPECT_EQ(r.exit_code, 7) << r.Ending();
    EXPECT_EQ(r.passed_on, c.signal);
    EXPECT_EQ(forwarding.Received(), c.signal);
  }
}

// A signal that comes while no child runs, just before one is started, is
// not lost: the child gets it at its start; the first one is kept.
TEST(InterruptTest, ASignalBetweenChildrenGoesToTheNext) {
  std::signal(SIGHUP, SIG_DFL);
  harness::TempTree tree;
  dos::InterruptForwarding forwarding;
  EXPECT_EQ(forwarding.Received(), 0);
  ::kill(getpid(), SIGTERM);
  ::kill(getpid(), SIGHUP);
  dos::ChildProgram p;
  p.path = "/bin/sleep";
  p.args = {"10"};
  dos::ChildResult r = dos::RunChild(p);
  EXPECT_NE(r.signal, 0) << r.Ending();  // both come; the kernel hands SIGHUP over first
  EXPECT_EQ(r.passed_on, SIGTERM);
  EXPECT_LT(r.seconds, 5);
  EXPECT_EQ(forwarding.Received(), SIGTERM);
  // Passed on once: the next child runs undisturbed.
  EXPECT_EQ(dos::RunChild(Shell(tree, "sleep 0.1")).exit_code, 0);
  EXPECT_THROW(dos::InterruptForwarding second, std::logic_error);
}

// nohup's SIGHUP stays ignored, here and in the child.
TEST(InterruptTest, ASignalIgnoredAtTheStartStaysIgnored) {
  harness::TempTree tree;
  std::signal(SIGHUP, SIG_IGN);
  {
    dos::InterruptForwarding forwarding;
    ::kill(getpid(), SIGHUP);
    dos::ChildResult r = dos::RunChild(Shell(tree, "kill -HUP $$; echo alive"));
    EXPECT_EQ(r.exit_code, 0) << r.Ending();
    EXPECT_EQ(Slurp(tree.path("out")), "alive\n");
    EXPECT_EQ(forwarding.Received(), 0);
  }
  std::signal(SIGHUP, SIG_DFL);
}

// A child never outlives the tool: with its parent (a helper process here)
// killed, it is ended too.
TEST(ChildTest, ItEndsWhenItsParentIsKilled) {
  harness::TempTree tree;
  const dos::ChildProgram p = Shell(tree, "echo $$ >" + tree.path("pid") + "; exec sleep 30");
  const pid_t parent = ::fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    dos::RunChild(p);
    ::_exit(0);
  }
  struct Killer {
    pid_t pid;
    ~Killer() {
      if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);
    }
  } killer{parent};
  ASSERT_TRUE(AppearsSoon(tree.path("pid")));
  const std::string child = "/proc/" + std::to_string(std::stoi(Slurp(tree.path("pid")))) + "/stat";
  ::kill(parent, SIGKILL);
  ASSERT_EQ(::waitpid(parent, nullptr, 0), parent);
  // Gone, or a zombie waiting for whoever took it over.
  auto alive = [&] {
    std::ifstream stat(child);
    std::string pid, name, state;
    return stat >> pid >> name >> state && state != "Z";
  };
  const Clock::time_point start = Clock::now();
  while (alive() && SecondsSince(start) < 5) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(alive()) << "the child still runs with its parent killed";
}

TEST(ChildTest, InputNobodyReadsAndASignal) {
  harness::TempTree tree;
  // $$ is the shell's own process id: it ends itself with SIGTERM, number 15, and never reads its
  // input.
  dos::ChildProgram p = Shell(tree, "kill -TERM $$");
  // A plain blocking write of this 1 MiB would stall on a full pipe, and a write after the reader
  // has gone raises SIGPIPE, which by default would end the test process.
  p.stdin_text = std::string(1 << 20, 'x');  // more than a pipe holds
  dos::ChildResult r = dos::RunChild(p);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.signal, 15);
}

TEST(ChildTest, AProgramThatCannotRun) {
  harness::TempTree tree;
  dos::ChildProgram p;
  p.path = tree.path("missing");
  dos::ChildResult r = dos::RunChild(p);
  EXPECT_FALSE(r.started);
  // The system's own text for the failure has to reach the parent, rather than look like an exit
  // code of the child.
  EXPECT_NE(r.error.find("No such file"), std::string::npos) << r.error;
  p.path = "/bin/true";
  // The program exists this time but the folder for its output does not, and that too must count
  // as not started.
  p.stdout_path = tree.path("no/such/folder/out");
  r = dos::RunChild(p);
  EXPECT_FALSE(r.started);
}

TEST(SyncTest, OneCallForTheFileSystemOfAPath) {
  harness::TempTree tree;
  std::string error;
  EXPECT_TRUE(dos::SyncFileSystem(tree.root(), error)) << error;
  EXPECT_FALSE(dos::SyncFileSystem(tree.path("missing"), error));
  EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
