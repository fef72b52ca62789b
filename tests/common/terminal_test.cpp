// On a terminal the operator sees each console line when the program writes
// it, not when the run ends. A pseudo-terminal stands in for the screen.
#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tests/harness/terminal_run.h"

namespace {

using harness::TerminalRun;

// Holds a read lock on a whole file, as another program reading it would.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~HeldFile() { Release(); }
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool held_ = false;
};

// GRINTAL waits a bounded time for a file list that another program holds.
// The line written before the wait is on the screen during it; released,
// the list takes the record and the run finishes. Were the line kept back
// to the end of the run, the wait would run out first (error 5).
TEST(Terminal, ShowsEachLineWhileTheProgramIsStillAtWork) {
  harness::Installation qlx;
  qlx.WriteConfig();
  qlx.tree.Write("QLX/FILES/AREA1/FILE001.BBS", "");
  std::string line = "A.ZIP";
  line.resize(12, ' ');
  line += "      100  01-15-93  A file";
  line.resize(76, ' ');
  line += "  1\r\n";
  qlx.tree.Write("RBBS/MASTER.DIR", line);

  HeldFile list(qlx.tree.path("QLX/FILES/AREA1/FILE001.BBS"));
  ASSERT_TRUE(list.Held());
  TerminalRun run("grintal", {qlx.tree.path("RBBS/MASTER.DIR")}, qlx.Options());
  ASSERT_TRUE(run.Started());
  EXPECT_TRUE(run.WaitFor("Creating FILESXXX.QLX from", std::chrono::seconds(10))) << run.Screen();
  list.Release();
  EXPECT_EQ(run.Finish(), 0) << run.Screen();
  EXPECT_NE(run.Screen().find("Finished Conversion"), std::string::npos) << run.Screen();
  EXPECT_EQ(run.Screen().find("Sanitizer"), std::string::npos) << run.Screen();
  EXPECT_GT(qlx.tree.Size("QLX/FILES/AREA1/FILE001.BBS"), 0u);
}

}  // namespace
