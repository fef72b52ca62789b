// A program run on a new pseudo-terminal (stdin, stdout and stderr), for
// the tests of what a program does when a person watches it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace harness {

class TerminalRun {
 public:
  // A built program's name, as Run takes it; the environment is
  // options.env and PATH, the folder options.cwd.
  TerminalRun(const std::string& program, const std::vector<std::string>& args, const RunOptions& options);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  bool Started() const { return pid_ > 0; }

  // Reads the screen until the text is on it; false when the time is up or
  // the terminal was closed first.
  bool WaitFor(const std::string& text, std::chrono::seconds limit);

  // Reads the screen to the end of the run; the exit code, -1 on a signal.
  int Finish();

  // What the program wrote, as the terminal passed it on (line ends as
  // CR LF).
  const std::string& Screen() const { return screen_; }

 private:
  bool ReadSome(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string screen_;
};

}  // namespace harness
