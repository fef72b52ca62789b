// Child processes as the migration tool runs the converters: environment,
// typed input, captured output, exit status; the terminal test and the
// file system's write-back.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/system.h"
#include "tests/harness/harness.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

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
  dos::ChildProgram p = Shell(tree, "echo \"$QLX_TEST_KEPT/${QLX_TEST_DROPPED-unset}/$QLX_TEST_REPLACED\"");
  p.unset = {"QLX_TEST_DROPPED"};
  p.set = {{"QLX_TEST_REPLACED", "C:\\QLX"}};
  dos::ChildResult r = dos::RunChild(p);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Slurp(tree.path("out")), "kept/unset/C:\\QLX\n");
  dos::UnsetEnv("QLX_TEST_DROPPED");
  EXPECT_EQ(dos::GetEnv("QLX_TEST_DROPPED"), "");
}

// The same with and without a poll; the child lives long enough for
// polls to come while it runs.
TEST(ChildTest, TypedInputOutputsAndExitCode) {
  for (bool polled : {false, true}) {
    SCOPED_TRACE(polled ? "polled" : "waited for");
    harness::TempTree tree;
    dos::ChildProgram p = Shell(tree, "read n; sleep 0.3; echo \"column $n\"; echo oops >&2; exit 3");
    p.stdin_text = "14\n";
    int polls = 0;
    dos::ChildResult r = polled ? dos::RunChild(p, [&] { ++polls; }) : dos::RunChild(p);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(Slurp(tree.path("out")), "column 14\n");
    EXPECT_EQ(Slurp(tree.path("err")), "oops\n");
    if (polled) {
      EXPECT_GE(polls, 1);
    }
  }
}

TEST(ChildTest, PollRunsWhileTheChildRuns) {
  harness::TempTree tree;
  int polls = 0;
  dos::ChildResult r = dos::RunChild(Shell(tree, "sleep 0.5"), [&] { ++polls; });
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_GE(polls, 2);
}

TEST(ChildTest, InputNobodyReadsAndASignal) {
  harness::TempTree tree;
  dos::ChildProgram p = Shell(tree, "kill -TERM $$");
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
  EXPECT_NE(r.error.find("No such file"), std::string::npos) << r.error;
  p.path = "/bin/true";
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
