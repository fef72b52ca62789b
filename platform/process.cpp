/*
 * Runs a child program to its end with its own files, environment and input text, and wraps a few
 * calls on the environment, the terminal and the file system. RunChild builds the argument and
 * environment arrays before the fork, so that StartChild has nothing to allocate in the child. Two
 * pipes join the processes: one feeds the child's standard input, the other brings back an errno
 * when the exec fails. Both are close-on-exec, so end of file without data on the second is taken
 * to mean that the program started.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace dos {
namespace {

// A name in both `set` and `unset` ends up set, because `set` is appended after the filtering.
// With A=1 inherited and {A, 2} in `set`, A=1 is dropped and A=2 added, so the child gets one
// value of A.
std::vector<std::string> ChildEnvironment(const ChildProgram& p) {
  std::vector<std::string> env;
  for (const std::string& entry : Environment()) {
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = false;
    for (const std::string& u : p.unset) dropped = dropped || u == name;
    for (const auto& [n, v] : p.set) dropped = dropped || n == name;
    if (!dropped) env.push_back(entry);
  }
  for (const auto& [n, v] : p.set) env.push_back(n + "=" + v);
  return env;
}

// The pointers lead into the strings of `texts`, which must outlive the result and stay unchanged
// until execve; the null at the end is where execve stops.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> v;
  v.reserve(texts.size() + 1);
  for (std::string& t : texts) v.push_back(t.data());
  v.push_back(nullptr);
  return v;
}

int OpenOutput(const std::string& path) {
  return ::open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(int in, int out, int err, int report, const char* path, char** argv,
                             char** envp) {
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
    int e = errno;
    (void)!::write(report, &e, sizeof e);
    ::_exit(127);
  }
  ::execve(path, argv, envp);
  int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

void Pause20ms() {
  struct timespec t = {0, 20L * 1000 * 1000};
  ::nanosleep(&t, nullptr);
}

}  // namespace

ChildResult RunChild(const ChildProgram& p, const std::function<void()>& poll) {
  ChildResult result;
  std::vector<std::string> argv_texts{p.path};
  argv_texts.insert(argv_texts.end(), p.args.begin(), p.args.end());
  std::vector<std::string> env_texts = ChildEnvironment(p);
  std::vector<char*> argv = Pointers(argv_texts), envp = Pointers(env_texts);

  int out = OpenOutput(p.stdout_path);
  // Skipped after a failed first open, so that errno still tells of that failure when the message
  // is made.
  int err = out < 0 ? -1 : OpenOutput(p.stderr_path);
  int in_pipe[2] = {-1, -1}, report_pipe[2] = {-1, -1};
  if (out < 0 || err < 0 || ::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(report_pipe, O_CLOEXEC) != 0) {
    result.error = std::string("cannot set up the child's files: ") + std::strerror(errno);
    for (int fd : {out, err, in_pipe[0], in_pipe[1], report_pipe[0], report_pipe[1]})
      if (fd >= 0) ::close(fd);
    return result;
  }
  pid_t pid = ::fork();
  if (pid == 0) StartChild(in_pipe[0], out, err, report_pipe[1], argv[0], argv.data(), envp.data());
  // Kept because the closes may overwrite errno. This process must also give up its own write end
  // of the report pipe, or the read below would never reach end of file.
  int fork_errno = errno;
  ::close(in_pipe[0]);
  ::close(out);
  ::close(err);
  ::close(report_pipe[1]);
  if (pid < 0) {
    ::close(in_pipe[1]);
    ::close(report_pipe[0]);
    result.error = std::string("cannot start a process: ") + std::strerror(fork_errno);
    return result;
  }
  // The typed input: a child that ends without reading it must not end
  // this process with SIGPIPE.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  size_t written = 0;
  while (written < p.stdin_text.size()) {
    ssize_t n = ::write(in_pipe[1], p.stdin_text.data() + written, p.stdin_text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // EPIPE lands here when the child has closed its input: the rest of the text is dropped, and
    // the run goes on to the wait.
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  ::close(in_pipe[1]);
  ::sigaction(SIGPIPE, &old, nullptr);

  int exec_errno = 0;
  ssize_t got;
  // Blocks until the exec closes the child's write end (0 bytes) or StartChild reports an errno (a
  // whole int).
  do got = ::read(report_pipe[0], &exec_errno, sizeof exec_errno);
  while (got < 0 && errno == EINTR);
  ::close(report_pipe[0]);

  // A short pause between looks, so that a quick child is not waited for
  // long; `poll` every fifth.
  int status = 0;
  for (int looks = 0;; ++looks) {
    pid_t done = ::waitpid(pid, &status, poll ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.error = std::string("cannot wait for the process: ") + std::strerror(errno);
      return result;
    }
    if (done == 0) {
      // At 20 ms a look, looks 4, 9 and 14 call it, so about every 100 ms.
      if (looks % 5 == 4) poll();
      Pause20ms();
    }
  }
  // Looked at after the wait, so that a child whose exec failed has been reaped too.
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    result.error = "cannot run " + p.path + ": " + std::strerror(exec_errno);
    return result;
  }
  result.started = true;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

void SetEnv(const std::string& name, const std::string& value) { ::setenv(name.c_str(), value.c_str(), 1); }
void UnsetEnv(const std::string& name) { ::unsetenv(name.c_str()); }

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  return env;
}

bool IsTerminal(int stream) { return ::isatty(stream) == 1; }

bool SyncFileSystem(const std::string& posix_path, std::string& error) {
  int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = posix_path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::syncfs(fd) == 0;
  if (!ok) error = posix_path + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

}  // namespace dos
