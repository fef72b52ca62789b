#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace dos {
namespace {

using Clock = std::chrono::steady_clock;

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

void CloseAll(std::initializer_list<int> fds) {
  for (int fd : fds)
    if (fd >= 0) ::close(fd);
}

// ---------------------------------------------------------------------------
// The signals passed on to the child. The handler notes the first and
// writes each one's number into a pipe; RunChild reads it.

constexpr int kForwarded[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_first_signal = 0;
volatile sig_atomic_t g_signal_pipe_in = -1;  // the handler's end
int g_signal_pipe_out = -1;                   // RunChild's end; -1: no forwarding
struct sigaction g_earlier[std::size(kForwarded)];
bool g_caught[std::size(kForwarded)] = {};

extern "C" void NoteSignal(int signal) {
  const int saved = errno;
  if (g_first_signal == 0) g_first_signal = signal;
  const unsigned char number = static_cast<unsigned char>(signal);
  (void)!::write(g_signal_pipe_in, &number, 1);  // non-blocking: a full pipe drops it
  errno = saved;
}

// The signals noted since the last look, each passed on to the group.
void PassOnSignals(pid_t group, int& first) {
  if (g_signal_pipe_out < 0) return;
  unsigned char numbers[64];
  ssize_t n;
  while ((n = ::read(g_signal_pipe_out, numbers, sizeof numbers)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      ::kill(-group, numbers[i]);
      if (first == 0) first = numbers[i];
    }
  }
}

// ---------------------------------------------------------------------------
// Starting the child. fork, not posix_spawn: the parent-death signal can
// only be asked for by the child itself, between fork and exec, and
// posix_spawn runs nothing there. vfork's child would run on this process's
// memory and stack, where nothing but exec and _exit is defined; fork's
// child is a copy of its own, in which every call below is
// async-signal-safe. The copy of the page tables grows with the tool's
// memory: a child that does nothing takes 0.7 ms from a small tool, 9 ms
// from one holding 200 MB, once a step.

struct ChildStart {
  int in, out, err, report;
  pid_t parent;
  const sigset_t* mask;  // the parent's own, given back before exec
  const char* path;
  char** argv;
  char** envp;
};

[[noreturn]] void Fail(int report) {
  const int e = errno;
  (void)!::write(report, &e, sizeof e);
  ::_exit(127);
}

// In the child, every signal blocked: only async-signal-safe calls.
[[noreturn]] void StartChild(const ChildStart& c) {
  // Handlers (ours among them) fall back to the default before any signal
  // is let through; what was ignored stays ignored.
  for (int s = 1; s < NSIG; ++s) {
    struct sigaction sa;
    if (s == SIGKILL || s == SIGSTOP || ::sigaction(s, nullptr, &sa) != 0) continue;
    if (sa.sa_handler == SIG_IGN && !(sa.sa_flags & SA_SIGINFO)) continue;
    if (sa.sa_handler == SIG_DFL && !(sa.sa_flags & SA_SIGINFO)) continue;
    sa.sa_handler = SIG_DFL;
    sa.sa_flags = 0;
    ::sigaction(s, &sa, nullptr);
  }
  if (::setpgid(0, 0) != 0) Fail(c.report);
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(c.report);
  // The parent may have ended before the request took effect: then no
  // signal would come, and the child ends here.
  if (::getppid() != c.parent) ::_exit(127);
  if (::dup2(c.in, 0) < 0 || ::dup2(c.out, 1) < 0 || ::dup2(c.err, 2) < 0) Fail(c.report);
  ::sigprocmask(SIG_SETMASK, c.mask, nullptr);
  ::execve(c.path, c.argv, c.envp);
  Fail(c.report);
}

// A child started and not yet waited for is ended and waited for, also
// when a tick throws.
struct Reaper {
  pid_t pid;
  bool waited = false;
  ~Reaper() {
    if (waited) return;
    ::kill(-pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
};

// Writes what fits of the typed input; false once it is all written or
// nobody reads it any more.
bool FeedInput(int fd, const std::string& text, size_t& written) {
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return false;
}

// A descriptor that is readable once the process has ended. The C library's
// own declaration of pidfd_open lacks C linkage in some versions.
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

constexpr auto kTick = std::chrono::milliseconds(100);

}  // namespace

std::string SignalName(int signal) {
  const char* abbreviation = signal > 0 && signal < NSIG ? ::sigabbrev_np(signal) : nullptr;
  if (abbreviation) return std::string("SIG") + abbreviation;
  return "signal " + std::to_string(signal);
}

std::string ChildResult::Ending() const {
  if (!started) return "could not start: " + error;
  if (signal) return "ended by signal " + std::to_string(signal) + " (" + SignalName(signal) + ")";
  return "ended with " + std::to_string(exit_code);
}

ChildResult RunChild(const ChildProgram& p, const std::function<void()>& tick) {
  ChildResult result;
  std::vector<std::string> argv_texts{p.path};
  argv_texts.insert(argv_texts.end(), p.args.begin(), p.args.end());
  std::vector<std::string> env_texts = ChildEnvironment(p);
  std::vector<char*> argv = Pointers(argv_texts), envp = Pointers(env_texts);

  int out = OpenOutput(p.stdout_path);
  int err = out < 0 ? -1 : OpenOutput(p.stderr_path);
  int in_pipe[2] = {-1, -1}, report_pipe[2] = {-1, -1};
  if (out < 0 || err < 0 || ::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(report_pipe, O_CLOEXEC) != 0 ||
      ::fcntl(in_pipe[1], F_SETFL, O_NONBLOCK) != 0) {
    result.error = std::string("cannot set up the child's files: ") + std::strerror(errno);
    CloseAll({out, err, in_pipe[0], in_pipe[1], report_pipe[0], report_pipe[1]});
    return result;
  }

  // No signal is handled here while the child is made: it is let through
  // once the child has its group, and passed on to it then.
  sigset_t all, mask;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &mask);
  const ChildStart start{in_pipe[0], out,     err,         report_pipe[1], ::getpid(),
                         &mask,      argv[0], argv.data(), envp.data()};
  const Clock::time_point began = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) StartChild(start);
  const int fork_errno = errno;
  if (pid > 0) ::setpgid(pid, pid);  // the group is there before a signal is passed on
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  CloseAll({in_pipe[0], out, err, report_pipe[1]});
  if (pid < 0) {
    CloseAll({in_pipe[1], report_pipe[0]});
    result.error = std::string("cannot start a process: ") + std::strerror(fork_errno);
    return result;
  }
  Reaper reaper{pid};
  const int pidfd = PidFd(pid);
  if (pidfd < 0) {
    result.error = std::string("cannot watch the process: ") + std::strerror(errno);
    CloseAll({in_pipe[1], report_pipe[0]});
    return result;
  }

  // The typed input: a child that ends without reading it must not end
  // this process with SIGPIPE.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  size_t written = 0;
  int in = in_pipe[1];
  if (!FeedInput(in, p.stdin_text, written)) CloseAll({std::exchange(in, -1)});
  Clock::time_point next_tick = began + kTick;
  Clock::time_point ended = began;
  for (;;) {
    pollfd fds[3] = {{pidfd, POLLIN, 0}, {g_signal_pipe_out, POLLIN, 0}, {in, POLLOUT, 0}};
    int timeout = -1;
    if (tick) {
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(next_tick - Clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, wait.count()));
    }
    const int ready = ::poll(fds, 3, timeout);
    if (ready < 0 && errno != EINTR) {
      result.error = std::string("cannot wait for the process: ") + std::strerror(errno);
      ::kill(-pid, SIGKILL);
      break;
    }
    PassOnSignals(pid, result.passed_on);
    if (ready > 0 && fds[2].revents && !FeedInput(in, p.stdin_text, written))
      CloseAll({std::exchange(in, -1)});
    if (ready > 0 && fds[0].revents) {
      ended = Clock::now();
      break;
    }
    if (tick && Clock::now() >= next_tick) {
      tick();
      next_tick = std::max(next_tick + kTick, Clock::now());
    }
  }
  CloseAll({in, pidfd});
  ::sigaction(SIGPIPE, &old, nullptr);

  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  reaper.waited = true;
  int exec_errno = 0;
  ssize_t got;
  do got = ::read(report_pipe[0], &exec_errno, sizeof exec_errno);
  while (got < 0 && errno == EINTR);
  ::close(report_pipe[0]);
  if (!result.error.empty()) return result;
  if (done != pid) {
    result.error = std::string("cannot wait for the process: ") + std::strerror(errno);
    return result;
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) {
    result.error = "cannot run " + p.path + ": " + std::strerror(exec_errno);
    return result;
  }
  result.started = true;
  result.seconds = std::chrono::duration<double>(ended - began).count();
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

InterruptForwarding::InterruptForwarding() {
  if (g_signal_pipe_out >= 0) throw std::logic_error("signals are already passed on to the children");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  g_first_signal = 0;
  g_signal_pipe_out = fds[0];
  g_signal_pipe_in = fds[1];
  struct sigaction note = {};
  note.sa_handler = NoteSignal;
  note.sa_flags = SA_RESTART;  // the tool's own reads and writes go on
  ::sigemptyset(&note.sa_mask);
  for (int s : kForwarded) ::sigaddset(&note.sa_mask, s);
  for (size_t i = 0; i < std::size(kForwarded); ++i) {
    ::sigaction(kForwarded[i], nullptr, &g_earlier[i]);
    g_caught[i] = g_earlier[i].sa_handler != SIG_IGN || (g_earlier[i].sa_flags & SA_SIGINFO);
    if (g_caught[i]) ::sigaction(kForwarded[i], &note, nullptr);
  }
}

InterruptForwarding::~InterruptForwarding() {
  for (size_t i = 0; i < std::size(kForwarded); ++i)
    if (g_caught[i]) ::sigaction(kForwarded[i], &g_earlier[i], nullptr);
  ::close(g_signal_pipe_out);
  ::close(g_signal_pipe_in);
  g_signal_pipe_out = -1;
  g_signal_pipe_in = -1;
}

int InterruptForwarding::Received() const { return g_first_signal; }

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
