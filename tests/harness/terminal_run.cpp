/*
 * Runs a built program on a pseudo-terminal, so that its stdin, stdout and stderr are all a
 * terminal. The constructor starts the child; WaitFor and Finish both pull its output through
 * ReadSome into screen_, which only grows. Finish also reaps the child, which the destructor
 * otherwise kills.
 */
#include "tests/harness/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace harness {

namespace {
using Clock = std::chrono::steady_clock;
}

TerminalRun::TerminalRun(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  const std::string slave_name = ptsname(master_);
  std::vector<std::string> argv_text = {ProgramPath(program)};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text = {"PATH=/usr/bin:/bin"};
  for (const auto& [name, value] : options.env) env_text.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  // These pointers lead into the strings, so both text vectors must be complete by here: a later
  // push_back could move them.
  for (auto& s : argv_text) argv.push_back(s.data());
  for (auto& s : env_text) envp.push_back(s.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    // A new session has no controlling terminal, which lets the open below acquire one.
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    if (slave < 0 || dup2(slave, 0) < 0 || dup2(slave, 1) < 0 || dup2(slave, 2) < 0) _exit(126);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
}

TerminalRun::~TerminalRun() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool TerminalRun::WaitFor(const std::string& text, std::chrono::seconds limit) {
  const auto end = Clock::now() + limit;
  // Searches everything read so far, so text split across two reads, or read before this call,
  // still matches.
  while (screen_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
  }
  return true;
}

int TerminalRun::Finish() {
  // The 30 seconds bound each silence, not the whole run: every chunk restarts them.
  while (ReadSome(30000)) {
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  // An exit code of 3 gives 3; death by a signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TerminalRun::ReadSome(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char chunk[4096];
  ssize_t n = read(master_, chunk, sizeof chunk);
  if (n <= 0) return false;  // EIO: the program has closed the terminal
  screen_.append(chunk, static_cast<size_t>(n));
  return true;
}

}  // namespace harness
