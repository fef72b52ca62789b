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
  std::string error;
};

// Runs the program and waits for it; `poll`, where given, is called about
// ten times a second while it runs.
ChildResult RunChild(const ChildProgram& program, const std::function<void()>& poll = {});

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
