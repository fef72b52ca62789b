// The bounded retries of ImportTextFileList's file list creation, which the
// file base converters rely on while another program holds a file list.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>

#include "common/record.h"
#include "common/startup.h"
#include "filelists/file_list.h"
#include "platform/file.h"
#include "tests/harness/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds a temporary tree with a one-entry list and the file that entry names. FILES/AREA1 is left
// out on purpose of the tests: creation fails until a test makes that folder.
class ListCreation : public ::testing::Test {
 protected:
  void SetUp() override {
    Text<60> path = ZeroRecord<Text<60>>();
    path.set(tree.path("FILES") + "\\");
    // The path reaches the import through the global configuration, at the offset where
    // Config::Encode puts file_base_path, so it must be in place before Import runs.
    ToBytes(path, qlx::SystemConfig.data() + 513);
    tree.Write("DL/FILES.BBS", "A.ZIP        alpha\r\n");
    tree.Write("DL/A.ZIP", "abc");
  }
  template <size_t N>
  using Text = qlx::Text<N>;
  template <class R>
  static R ZeroRecord() {
    return qlx::ZeroRecord<R>();
  }
  template <class R>
  static void ToBytes(const R& r, void* b) {
    qlx::ToBytes(r, b);
  }

  int Import(const qlx::ListCreation& creation) {
    return qlx::ImportTextFileList(tree.path("DL/FILES.BBS"), tree.path("DL") + "\\", 7, 14, false, creation);
  }

  harness::TempTree tree;
};

TEST_F(ListCreation, GivesUpAfterItsAttemptsWhenTold) {
  // No AREA1: every creation fails with "path not found".
  auto start = Clock::now();
  // Three attempts 50 ms apart have two waits between them, hence the 100 ms below.
  EXPECT_EQ(Import({.retry = {3, 50, dos::Retry::On::kAnyError}, .return_when_spent = true}), 3);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_FALSE(tree.Exists("FILES/AREA1"));
}

TEST_F(ListCreation, EndsTheRunByDefault) {
  // The statement runs in a child process, so ending the run does not end the test program.
  EXPECT_EXIT(Import({}), ::testing::ExitedWithCode(3),
              "Runtime error 3 at create .*FILE007\\.BBS \\(.*: no FILES\\)\\.");
}

TEST_F(ListCreation, WaitsForAFileListThatAnotherProgramHolds) {
  tree.Write("FILES/AREA1/FILE007.BBS", "old");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    dos::ByteWriter held;
    held.Open(tree.path("FILES/AREA1/FILE007.BBS"));
    // Sent after Open, so the parent's read returns once the list is held.
    ssize_t written = write(ready[1], "x", 1);
    usleep(400 * 1000);
    // Skips the fixture's destructor, which would remove the tree under the parent.
    _exit(written == 1 ? 0 : 1);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);

  // Held: two quick attempts are spent; the old list is untouched.
  EXPECT_EQ(Import({.retry = {2, 10, dos::Retry::On::kAnyError}, .return_when_spent = true}), 5);
  EXPECT_EQ(tree.Read("FILES/AREA1/FILE007.BBS"), "old");

  // Enough attempts outlast the holder.
  EXPECT_EQ(Import({.retry = {50, 50, dos::Retry::On::kAnyError}, .return_when_spent = true}), 0);
  // The 400 ms hold is shorter than 49 waits of 50 ms; the one list line gives one record.
  EXPECT_EQ(harness::Records(tree.Read("FILES/AREA1/FILE007.BBS"), 110).size(), 1u);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(status, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
