// Child processes, the terminal and the file system's write-back, for the
// system operator's tools that drive the converters.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dos {

struct ChildProgram {
  std::string path;               // the executable, a path (no PATH search)
  std::vector<std::string> args;  // behind the program name
  // The environment: this process's own, without the names in `unset` and
  // with `set` on top.
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
  std::string stdin_text;   // fed to standard input, which then ends
  std::string stdout_path;  // created (replaced); empty: /dev/null
  std::string stderr_path;
};

struct ChildResult {
  bool started = false;  // false: `error` says why it could not be run
  int exit_code = -1;    // when it exited
  int signal = 0;        // when a signal ended it
  double seconds = 0;    // from its start to its end, seen as it came
  int passed_on = 0;     // the first signal an InterruptForwarding passed to it, 0 for none
  std::string error;
  // "ended with 3", "ended by signal 9 (SIGKILL)"; "could not start: "
  // and the error.
  std::string Ending() const;
};

// The signal's name, "SIGKILL"; "signal 70" for a number without one.
std::string SignalName(int signal);

// Runs the program and waits for it. It runs in a process group of its own
// and gets SIGKILL should this process (the thread that called) end first,
// so it never outlives the tool that started it. Its end is seen the moment
// it comes, without looking again and again; `tick`, where given, is called
// about ten times a second while it runs. While an InterruptForwarding
// lives, the signals it catches are passed on to the child's group.
ChildResult RunChild(const ChildProgram& program, const std::function<void()>& tick = {});

// While one lives (one at a time), SIGINT, SIGTERM and SIGHUP no longer end
// this process: each is noted, the first one kept, and passed on to the
// process group of the child that RunChild runs, so that the child ends (or
// tidies up) and RunChild returns; one that comes while no child runs is
// passed on to the next child as soon as it starts. A tool looks at
// Received() before each child it would start and after each one, and ends
// with 128 + the signal. A signal this process was started ignoring (as
// nohup starts it with SIGHUP, or a script's `&` with SIGINT) stays ignored,
// in the child too. The handler only notes the signal and writes its number
// into a pipe; RunChild reads the pipe beside the child's end.
class InterruptForwarding {
 public:
  InterruptForwarding();   // std::logic_error while another one lives
  ~InterruptForwarding();  // the earlier handling back
  InterruptForwarding(const InterruptForwarding&) = delete;
  InterruptForwarding& operator=(const InterruptForwarding&) = delete;
  // The first of the three that came, 0 while none has.
  int Received() const;
};

// Sets or removes a variable of this process's environment.
void SetEnv(const std::string& name, const std::string& value);
void UnsetEnv(const std::string& name);
// Every NAME=VALUE of this process's environment.
std::vector<std::string> Environment();

// True when standard output (1) or standard error (2) is a terminal.
bool IsTerminal(int stream);

// Writes back everything cached for the file system that holds the path
// (one call for all the files a run wrote); false with the reason.
bool SyncFileSystem(const std::string& posix_path, std::string& error);

}  // namespace dos
