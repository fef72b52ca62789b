// The harness runs on the test side, so it uses POSIX directly: processes,
// pipes and the file system of the temporary trees.
#include "tests/harness/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#ifndef QLX_PROGRAM_DIR
#error "QLX_PROGRAM_DIR must name the directory of the built programs"
#endif

namespace harness {
namespace {

// Reads errno at the moment of the call, so it has to run before another library call can
// overwrite the value.
std::string ErrnoText() { return std::strerror(errno); }

// Removes a tree even where a test made parts of it read-only: each
// directory is made accessible before its entries are listed and removed.
void RemoveTree(const std::string& path) {
  struct stat st;
  // lstat looks at a symbolic link itself, so a link in the tree is unlinked and the directory it
  // points to keeps its entries.
  if (lstat(path.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlink(path.c_str());
    return;
  }
  chmod(path.c_str(), S_IRWXU);
  if (DIR* dir = opendir(path.c_str())) {
    // The names are collected and the directory closed before anything is removed: entries do not
    // change under readdir, and deep trees do not hold one open descriptor per level.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const auto& name : names) RemoveTree(path + "/" + name);
  }
  rmdir(path.c_str());
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes missing parents first by calling itself on the part before the last slash: for "/t/a/b"
// with only "/t" present, it makes "/t/a" and then "/t/b"'s sibling level "/t/a/b". The slash > 0
// test stops the recursion at the file system's root.
bool MakeDirs(const std::string& path) {
  if (path.empty() || IsDirectory(path)) return true;
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirs(path.substr(0, slash))) return false;
  // EEXIST counts as success when the path is a directory by now, as when another process made it
  // after the check above.
  return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

// Sorted because readdir promises no order. `ok` tells an unreadable directory from an empty one,
// and on failure errno is still opendir's for the caller's message.
std::vector<std::string> SortedEntries(const std::string& dir_path, bool& ok) {
  std::vector<std::string> names;
  DIR* dir = opendir(dir_path.c_str());
  ok = dir != nullptr;
  if (!ok) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

int64_t MtimeNanoseconds(const struct stat& st) {
  // The cast comes before the multiplication so that it is done in 64 bits: 1 s and 5 ns give
  // 1,000,000,005.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Calls visit(relative path, full path, its stat) for every regular file
// below root/relative, in name order, folders depth first.
template <class Visit>
void ForEachFile(const std::string& root, const std::string& relative, const Visit& visit) {
  bool ok = false;
  std::string dir_path = relative.empty() ? root : root + "/" + relative;
  for (const auto& name : SortedEntries(dir_path, ok)) {
    std::string rel = relative.empty() ? name : relative + "/" + name;
    std::string full = root + "/" + rel;
    struct stat st;
    // An entry that vanished since the listing is passed over. Since lstat does not follow links,
    // symbolic links are neither visited nor entered.
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      ForEachFile(root, rel, visit);
    } else if (S_ISREG(st.st_mode)) {
      visit(rel, full, st);
    }
  }
  // When the listing failed the loop had no names to run over, so errno still holds the reason.
  if (!ok) ADD_FAILURE() << "cannot list directory " << dir_path << ": " << ErrnoText();
}

void SnapshotInto(const std::string& root, const std::string& relative,
                  std::map<std::string, std::pair<Bytes, int64_t>>& out) {
  // The keys are relative to the root, not to the folder asked for: a snapshot of "QLX" has keys
  // such as "QLX/CONFIG.QLX".
  ForEachFile(root, relative, [&](const std::string& rel, const std::string& full, const struct stat& st) {
    std::ifstream in(full, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out[rel] = {std::move(bytes), MtimeNanoseconds(st)};
  });
}

bool InRange(const Bytes& b, size_t offset, size_t n) {
  // Written with a subtraction because offset + n could wrap around. For 8 bytes, offset 5 and n
  // 4, 8 - 5 = 3 is less than 4, so the read is refused.
  if (offset <= b.size() && n <= b.size() - offset) return true;
  ADD_FAILURE() << "reading " << n << " bytes at offset " << offset << " of a record of " << b.size()
                << " bytes";
  return false;
}

void Grow(Bytes& b, size_t end) {
  if (b.size() < end) b.resize(end, '\0');
}

// Goes from the highest byte down, shifting each into place: the bytes 34 12 (hex) give 0x12, then
// 0x1234. A read past the end fails the test and yields 0, so the caller can go on.
uint64_t LittleEndianValue(const Bytes& b, size_t offset, size_t n) {
  if (!InRange(b, offset, n)) return 0;
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[offset + i]);
  return v;
}

// Stores the lowest byte first and grows the buffer if needed, so a record can be built from an
// empty one; 0x1234 in two bytes becomes 34 12.
void PutLittleEndian(Bytes& b, size_t offset, uint64_t v, size_t n) {
  Grow(b, offset + n);
  for (size_t i = 0; i < n; ++i, v >>= 8) b[offset + i] = static_cast<char>(v & 0xFF);
}

// A counted text field of `width` characters, zero behind the text; a longer
// text keeps its first `width` characters, as the programs' own fields do.
void PutField(Bytes& b, size_t offset, std::string_view text, size_t width) {
  // Writes just the length byte and the text. The zeros behind a short text are those the buffer
  // already had, which is why Encode starts from a zero-filled one.
  PutText(b, offset, text.substr(0, width));
}

// Sanitizer builds of the programs report their findings on stderr; a run
// that shows one fails the test, whatever exit code the program ends with.
void CheckForSanitizerReport(std::string_view program, const RunResult& r) {
  for (std::string_view mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
    if (r.err.find(mark) != std::string::npos) {
      ADD_FAILURE() << program << " reported a sanitizer finding:\n" << r.err;
      return;
    }
  }
}

// A write to a child that has already ended must fail with EPIPE, not end
// the test program.
void IgnoreSigpipe() {
  // The initializer of a static local runs once, so repeated calls from Run leave the handler
  // alone.
  static const bool done = [] {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
    return true;
  }();
  (void)done;
}

std::string ResolveProgram(std::string_view program) {
  // A name with a slash is taken as it stands. If it is relative, execve resolves it after the
  // child's chdir, thus from options.cwd and not from the test program's directory.
  if (program.find('/') != std::string_view::npos) return std::string(program);
  return ProgramPath(program);
}

// Owns both ends of a pipe: fd[0] reads, fd[1] writes, and -1 marks an end that is closed. Close
// may be called twice on the same end, so Run can close ends early and the destructor takes care
// of the rest on any return.
struct Pipe {
  int fd[2] = {-1, -1};
  // Close-on-exec keeps the pipe's own descriptors out of the program started; the copies dup2
  // makes on 0, 1 and 2 do not inherit the flag and stay open.
  bool Open() { return pipe2(fd, O_CLOEXEC) == 0; }
  void Close(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  ~Pipe() {
    Close(0);
    Close(1);
  }
};

}  // namespace

// ---------------------------------------------------------------- TempTree

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string templ = base + "/qlx-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    throw std::runtime_error("cannot create a temporary directory in " + base + ": " + ErrnoText());
  }
  // The kernel's spelling of the directory, so that it matches the current
  // directory a program reports when it runs there.
  char* real = realpath(buffer.data(), nullptr);
  // realpath returns memory from malloc, or null on failure; then the name from mkdtemp is used,
  // and free accepts the null.
  root_ = real ? real : buffer.data();
  std::free(real);
}

TempTree::~TempTree() {
  // The variable's mere presence keeps the tree, even with an empty value.
  if (std::getenv("QLX_KEEP_TEMP")) {
    std::fprintf(stderr, "kept temporary tree %s\n", root_.c_str());
    return;
  }
  RemoveTree(root_);
}

std::string TempTree::path(std::string_view relative) const {
  if (relative.empty()) return root_;
  return root_ + "/" + std::string(relative);
}

void TempTree::MakeDir(std::string_view relative) {
  if (!MakeDirs(path(relative)))
    ADD_FAILURE() << "cannot make directory " << path(relative) << ": " << ErrnoText();
}

void TempTree::Write(std::string_view relative, const Bytes& bytes) {
  std::string full = path(relative);
  auto slash = full.find_last_of('/');
  // Missing parent folders are made on the way, so tests need no MakeDir before they write a file.
  if (!MakeDirs(full.substr(0, slash))) {
    ADD_FAILURE() << "cannot make the directory of " << full << ": " << ErrnoText();
    return;
  }
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failure to write them out shows in the stream's state
  // tested next.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << full;
}

Bytes TempTree::Read(std::string_view relative) const {
  std::string full = path(relative);
  std::ifstream in(full, std::ios::binary);
  // Opening a directory for reading can succeed on Linux, hence the separate check.
  if (!in || IsDirectory(full)) {
    ADD_FAILURE() << "missing file " << full;
    return {};
  }
  // In one read: the kill tests read bases of many megabytes again and again.
  in.seekg(0, std::ios::end);
  Bytes bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // If the file shrank between the two steps, the result is cut to the bytes really read.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

bool TempTree::Exists(std::string_view relative) const {
  struct stat st;
  // lstat makes a dangling symbolic link count as existing, while Size follows the link and would
  // report it missing.
  return lstat(path(relative).c_str(), &st) == 0;
}

uint64_t TempTree::Size(std::string_view relative) const {
  struct stat st;
  if (stat(path(relative).c_str(), &st) != 0) {
    ADD_FAILURE() << "missing file " << path(relative);
    return 0;
  }
  return static_cast<uint64_t>(st.st_size);
}

std::vector<std::string> TempTree::List(std::string_view relative) const {
  bool ok = false;
  auto names = SortedEntries(path(relative), ok);
  if (!ok) ADD_FAILURE() << "cannot list directory " << path(relative) << ": " << ErrnoText();
  return names;
}

void TempTree::SetReadOnly(std::string_view relative) {
  struct stat st;
  std::string full = path(relative);
  // The mask clears the three write bits and keeps the others: 0644 becomes 0444 and 0755 becomes
  // 0555.
  if (stat(full.c_str(), &st) != 0 || chmod(full.c_str(), st.st_mode & 07555) != 0) {
    ADD_FAILURE() << "cannot make " << full << " read-only: " << ErrnoText();
  }
}

void TempTree::SetMtime(std::string_view relative, int year, int month, int day, int hour, int minute,
                        int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // The fields are local time; -1 lets mktime work out whether daylight saving applies on that
  // date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // Sets both the access and the modification time, with no fraction of a second.
  struct timespec times[2] = {{t, 0}, {t, 0}};
  std::string full = path(relative);
  if (utimensat(AT_FDCWD, full.c_str(), times, 0) != 0) {
    ADD_FAILURE() << "cannot set the time of " << full << ": " << ErrnoText();
  }
}

std::map<std::string, std::pair<Bytes, int64_t>> TempTree::Snapshot(std::string_view relative) const {
  std::map<std::string, std::pair<Bytes, int64_t>> files;
  SnapshotInto(root_, std::string(relative), files);
  return files;
}

// ------------------------------------------------------------------ Config

Bytes Config::Encode() const {
  // The buffer has at least 6144 bytes while the fields are placed, whatever `size` says, so the
  // fixed offsets below fit; the final resize then cuts it to `size`. A test can thus produce a
  // configuration file that ends early.
  Bytes b(std::max<size_t>(size, 6144), '\0');
  PutField(b, 0, version_text, 207);  // what fits before MenuPath
  PutField(b, 208, menu_path, 60);
  PutField(b, 452, message_path, 60);
  PutField(b, 513, file_base_path, 60);
  PutField(b, 757, user_base_path, 60);
  PutU8(b, 1632, snow_check ? 1 : 0);
  for (size_t i = 0; i < 4; ++i) PutU8(b, 2824 + i, default_user_flags[i]);
  PutU16(b, 2856, default_ext30);
  PutU16(b, 4001, default_ext60);
  for (size_t i = 0; i < 5; ++i) PutU8(b, 4292 + i, default_ext105[i]);
  b.resize(size);
  return b;
}

// -------------------------------------------------------------- processes

std::string ProgramPath(std::string_view name) {
  return std::string(QLX_PROGRAM_DIR) + "/" + std::string(name);
}

std::ostream& operator<<(std::ostream& os, const RunResult& r) {
  os << "exit code " << r.exit_code;
  if (r.signal) os << ", signal " << r.signal;
  if (r.timed_out) os << ", timed out";
  return os << "\n--- stdout ---\n" << r.out << "\n--- stderr ---\n" << r.err;
}

// Starts the program, then works in three phases: learn whether the exec succeeded, move data
// through the three standard pipes until both outputs end, and wait for the exit. One deadline
// covers the last two phases. Failures of the harness itself are added as test failures, while a
// timeout or a signal is left in the result for the test to judge.
RunResult Run(std::string_view program, const std::vector<std::string>& args, const RunOptions& options) {
  IgnoreSigpipe();
  RunResult result;
  const std::string path = ResolveProgram(program);
  const std::string cwd = options.cwd;

  // Everything the child needs is built before the fork: after it, only
  // async-signal-safe calls are allowed.
  std::vector<std::string> argv_text{path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<std::string> env_text;
  // The child's environment is just these entries plus PATH; other variables of the test program
  // do not reach it, so a setting of the developer's shell cannot change a result.
  for (const auto& [name, value] : options.env) env_text.push_back(name + "=" + value);
  if (!options.env.count("PATH")) {
    const char* parent_path = std::getenv("PATH");
    env_text.push_back(std::string("PATH=") + (parent_path ? parent_path : "/usr/bin:/bin"));
  }
  // These arrays point into the strings above, so argv_text and env_text must not grow from here
  // on: a reallocation would leave the pointers dangling.
  std::vector<char*> argv, envp;
  for (auto& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  // The status pipe reports a failed start. A successful execve closes its write end through
  // close-on-exec and the parent reads end of file; otherwise the child sends the stage and errno.
  Pipe in, out, err, status;
  if (!in.Open() || !out.Open() || !err.Open() || !status.Open()) {
    ADD_FAILURE() << "cannot make pipes: " << ErrnoText();
    return result;
  }

  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork: " << ErrnoText();
    return result;
  }
  if (pid == 0) {
    // The child: its own process group, so a timeout kills all it started.
    setpgid(0, 0);
    // An ignored signal stays ignored across execve, so the default is restored for the program
    // that IgnoreSigpipe was not meant for.
    signal(SIGPIPE, SIG_DFL);
    int stage = 0;
    if (dup2(in.fd[0], 0) < 0 || dup2(out.fd[1], 1) < 0 || dup2(err.fd[1], 2) < 0) stage = 1;
    else if (!cwd.empty() && chdir(cwd.c_str()) != 0) stage = 2;
    else {
      execve(path.c_str(), argv.data(), envp.data());
      stage = 3;
    }
    // errno is taken before any other call. The message is far below PIPE_BUF, so the pipe
    // delivers it whole.
    int report[2] = {stage, errno};
    ssize_t ignored = write(status.fd[1], report, sizeof report);
    (void)ignored;
    // _exit leaves out the exit handlers and stream buffers the child copied from the test
    // program, which would otherwise run or be flushed twice.
    _exit(127);
  }

  setpgid(pid, pid);  // also here, so that a kill right away reaches the group
  // The parent must drop its copies of the child's ends. With the write ends still open here, the
  // reads of status, stdout and stderr would not come to an end of file.
  in.Close(0);
  out.Close(1);
  err.Close(1);
  status.Close(1);

  int report[2] = {0, 0};
  // Blocks until the exec has happened or failed. After a failure the code goes on as usual and
  // collects the child's exit code 127.
  ssize_t got = read(status.fd[0], report, sizeof report);
  if (got == static_cast<ssize_t>(sizeof report)) {
    static const char* const kStage[] = {"", "redirect the standard files of",
                                         "enter the working directory for", "execute"};
    ADD_FAILURE() << "cannot " << kStage[report[0]] << " " << path
                  << (report[0] == 2 ? " (" + cwd + ")" : std::string()) << ": " << std::strerror(report[1]);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  auto remaining_ms = [&] {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped at 0 because poll takes a negative timeout as "wait without limit".
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  };

  // Feed stdin and drain stdout and stderr together, so that a program that
  // writes much before it reads (or the other way round) cannot block.
  size_t fed = 0;
  // With no input the pipe is closed at once, so the program sees end of file. Otherwise writes
  // are non-blocking: POLLOUT promises some room, not room for the whole text, and a blocking
  // write could stall the draining of the outputs.
  if (options.stdin_text.empty()) in.Close(1);
  else fcntl(in.fd[1], F_SETFL, fcntl(in.fd[1], F_GETFL) | O_NONBLOCK);
  char buffer[65536];
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    int n = 0;
    // Pipes already closed are left out of the poll set, so the positions vary; -1 means not
    // polled in this round.
    int out_i = -1, err_i = -1, in_i = -1;
    if (out.fd[0] >= 0) {
      out_i = n;
      fds[n++] = {out.fd[0], POLLIN, 0};
    }
    if (err.fd[0] >= 0) {
      err_i = n;
      fds[n++] = {err.fd[0], POLLIN, 0};
    }
    if (in.fd[1] >= 0) {
      in_i = n;
      fds[n++] = {in.fd[1], POLLOUT, 0};
    }
    int left = remaining_ms();
    if (left == 0) {
      result.timed_out = true;
      break;
    }
    // When poll runs into its timeout it returns 0 with no events set; the next round then finds
    // no time left and marks the run as timed out.
    int ready = poll(fds, n, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      ADD_FAILURE() << "poll: " << ErrnoText();
      break;
    }
    for (auto [i, pipe, text] :
         {std::tuple{out_i, &out, &result.out}, std::tuple{err_i, &err, &result.err}}) {
      // POLLHUP can arrive with data still in the pipe, so it leads to a read as well; the end is
      // closed when read returns 0 or a real error.
      if (i < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t r = read(pipe->fd[0], buffer, sizeof buffer);
      if (r > 0) text->append(buffer, static_cast<size_t>(r));
      else if (r == 0 || errno != EINTR) pipe->Close(0);
    }
    if (in_i >= 0 && (fds[in_i].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in.fd[1], options.stdin_text.data() + fed, options.stdin_text.size() - fed);
      // A write may take part of the text: of 100,000 bytes, if 65,536 are accepted, the next
      // round offers the remaining 34,464.
      if (w > 0) fed += static_cast<size_t>(w);
      // A program that ends or closes stdin before reading all is no fault.
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || fed == options.stdin_text.size()) in.Close(1);
    }
  }
  // A program can close both outputs and still read its input; without this it would wait for an
  // end of file that does not come.
  in.Close(1);

  // The program may close its output and still run; wait for it up to the
  // same deadline.
  auto kill_child = [&] {
    // The negative number addresses the whole process group, including what the program started.
    // The second call reaches the child itself should the group not exist.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
  };
  if (result.timed_out) kill_child();
  int wstatus = 0;
  for (;;) {
    // Once the child has been killed the wait may block, as its end is certain to follow. Before
    // that, WNOHANG returns 0 while it runs and the loop looks again after a millisecond.
    pid_t w = waitpid(pid, &wstatus, result.timed_out ? 0 : WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      ADD_FAILURE() << "waitpid: " << ErrnoText();
      return result;
    }
    // A run that times out here is killed and the loop goes round once more to reap it, so no
    // zombie remains; its result then shows SIGKILL as the signal.
    if (remaining_ms() == 0) {
      result.timed_out = true;
      kill_child();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (WIFEXITED(wstatus)) {
    result.exit_code = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
  }
  CheckForSanitizerReport(path, result);
  return result;
}

// Tells whether mode bits hold this process back, which they do not for root. A test that depends
// on a read-only folder can ask first. The answer is found once and kept.
bool PermissionsBypassed() {
  static const bool bypassed = [] {
    TempTree probe;
    probe.MakeDir("locked");
    probe.SetReadOnly("locked");
    // Creating a file in a folder without write permission should fail; success means the
    // permissions are not enforced.
    int fd = open(probe.path("locked/file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }();
  return bypassed;
}

// ------------------------------------------------------------ Installation

Installation::Installation(bool make_dirs) {
  // The system folder is made even without make_dirs, which governs the four folders below it.
  tree.MakeDir("QLX");
  const char* const kBases[] = {"MENUS", "MSGS", "FILES", "USERS"};
  // Runs parallel to kBases: the same index gives the folder's name and the field that receives
  // its path.
  std::string* const kFields[] = {&config.menu_path, &config.message_path, &config.file_base_path,
                                  &config.user_base_path};
  // With the tree at /tmp/qlx-abc123 the first pass sets menu_path to /tmp/qlx-abc123/QLX/MENUS\,
  // 26 characters with the closing backslash, which counts toward the limit of 60.
  for (size_t i = 0; i < 4; ++i) {
    if (make_dirs) tree.MakeDir(std::string("QLX/") + kBases[i]);
    *kFields[i] = system_dir() + "/" + kBases[i] + "\\";
    // A longer path would be cut by its 60-character field and every test
    // would fail for a reason far from its own.
    if (kFields[i]->size() > 60) {
      ADD_FAILURE() << "the temporary directory " << tree.root()
                    << " is too long for the configuration's paths; set TMPDIR to a shorter one";
    }
  }
}

std::string Installation::system_dir() const { return tree.path("QLX"); }

// Encodes the configuration as it is now. Installation::Run calls this first, so a test can change
// `config` between two runs.
void Installation::WriteConfig() { tree.Write("QLX/CONFIG.QLX", config.Encode()); }

RunOptions Installation::Options() const {
  RunOptions options;
  options.cwd = tree.root();
  options.env["QLX"] = system_dir();
  return options;
}

namespace {

// Changes A to Z alone, independent of the locale, and keeps the length, so positions found in the
// lowered text hold in the original too.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A configured folder as a path relative to the tree's root, compared
// without regard to case as the programs find it: "" for the root itself,
// nothing (false) for a folder outside the tree.
bool RelativeFolder(const std::string& root, std::string configured, std::string& relative) {
  for (char& c : configured)
    if (c == '\\') c = '/';
  while (configured.size() > 1 && configured.back() == '/') configured.pop_back();
  if (configured.empty() || configured[0] != '/') {
    relative = configured;  // relative to the run's directory, the root
  } else {
    const std::string lower_root = LowerAscii(root), lower = LowerAscii(configured);
    if (lower == lower_root) relative.clear();
    else if (lower.rfind(lower_root + "/", 0) == 0) relative = configured.substr(root.size() + 1);
    else return false;
  }
  relative = LowerAscii(relative);
  return true;
}

// A digest of a file's bytes that reads only its data: a sparse file of
// gigabytes (a test's large listed file) costs what its data costs. Holes
// read as zeros and their places go into the digest.
bool DigestFile(const std::string& path, uint64_t size, uint64_t& digest) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
  auto mix = [&h](uint64_t v) {
    // The old value feeds into the new one, so the order of the bytes matters and not just which
    // bytes occur.
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  };
  std::vector<unsigned char> buffer(1 << 20);
  off_t at = 0;
  bool ok = true;
  while (ok && static_cast<uint64_t>(at) < size) {
    // Walks the file from one stretch of data to the next. With data at 0 to 4096 and at 1 MiB,
    // the first round handles the first stretch and sets `at` to 4096; the next seek jumps
    // straight to 1 MiB.
    off_t data = lseek(fd, at, SEEK_DATA);
    if (data < 0) break;  // only a hole is left
    off_t hole = lseek(fd, data, SEEK_HOLE);
    // If the end of the stretch cannot be found, the rest of the file is read as data.
    if (hole < 0) hole = static_cast<off_t>(size);
    mix(static_cast<uint64_t>(data));
    for (off_t pos = data; pos < hole;) {
      size_t want = static_cast<size_t>(std::min<off_t>(hole - pos, static_cast<off_t>(buffer.size())));
      // pread takes its position as an argument, so the seeks above do not disturb it.
      ssize_t n = pread(fd, buffer.data(), want, pos);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // An end of file before the expected size is accepted; a read error makes the result
        // false.
        ok = n == 0;
        break;
      }
      for (ssize_t i = 0; i < n; ++i) mix(buffer[static_cast<size_t>(i)]);
      pos += n;
    }
    at = hole;
  }
  close(fd);
  digest = h;
  return ok;
}

void SourceStates(const std::string& root, const std::string& relative,
                  std::map<std::string, Installation::SourceState>& out) {
  // Like SnapshotInto, but keeps a digest instead of the bytes, so large listed files need not be
  // held in memory.
  ForEachFile(root, relative, [&](const std::string& rel, const std::string& full, const struct stat& st) {
    Installation::SourceState state;
    state.size = static_cast<uint64_t>(st.st_size);
    state.mtime_ns = MtimeNanoseconds(st);
    if (!DigestFile(full, state.size, state.digest))
      ADD_FAILURE() << "cannot read " << full << ": " << ErrnoText();
    out[rel] = state;
  });
}

}  // namespace

// Lists every regular file of the tree and then drops those the programs may write, judged by
// lowered path. What remains is what a run must leave as it was.
std::map<std::string, Installation::SourceState> Installation::SourceSnapshot() const {
  // Folders whose whole content is the programs' to write; the root and the
  // system folder, where sources lie too, only by the names of their targets.
  std::vector<std::string> target_folders;
  std::vector<std::string> shared_folders = {"", "qlx"};
  for (const std::string* configured :
       {&config.menu_path, &config.message_path, &config.file_base_path, &config.user_base_path}) {
    std::string relative;
    // A folder outside the tree can be ignored, since the listing has no files from there.
    if (!RelativeFolder(tree.root(), *configured, relative)) continue;
    // Taking the root or the system folder as a whole would exempt the sources in it; there, the
    // fixed names below decide.
    if (relative.empty() || relative == "qlx") continue;
    // The closing slash limits the match to the folder's content: "qlx/files/" covers
    // "qlx/files/area1/x" but not "qlx/files.qlx".
    target_folders.push_back(relative + "/");
  }
  static const char* const kSystemTargets[] = {"filepath.qlx", "files.qlx",    "messages.qlx",
                                               "users.bbs",    "usersext.bbs", "lastcomb.bbs"};
  auto is_target = [&](const std::string& relative) {
    const std::string lower = LowerAscii(relative);
    for (const std::string& folder : target_folders)
      if (lower.rfind(folder, 0) == 0) return true;
    for (const std::string& folder : shared_folders)
      for (const char* name : kSystemTargets)
        if (lower == (folder.empty() ? std::string(name) : folder + "/" + name)) return true;
    return false;
  };
  std::map<std::string, SourceState> files;
  SourceStates(tree.root(), "", files);
  for (auto it = files.begin(); it != files.end();)
    it = is_target(it->first) ? files.erase(it) : std::next(it);
  return files;
}

RunResult Installation::Run(std::string_view program, const std::vector<std::string>& args,
                            std::string_view stdin_text) {
  // Written before the first snapshot, so the harness's own write does not show up as a change
  // made by the program.
  WriteConfig();
  RunOptions options = Options();
  options.stdin_text = std::string(stdin_text);
  if (!check_sources) return harness::Run(program, args, options);
  const auto before = SourceSnapshot();
  RunResult result = harness::Run(program, args, options);
  const auto after = SourceSnapshot();
  // Goes through the files seen before the run, so new files are no failure. The chain reports one
  // finding per file, with changed bytes ahead of a changed time.
  for (const auto& [name, file] : before) {
    auto now = after.find(name);
    if (now == after.end()) ADD_FAILURE() << program << " removed the source " << name;
    else if (now->second.size != file.size || now->second.digest != file.digest)
      ADD_FAILURE() << program << " changed the bytes of the source " << name;
    else if (now->second.mtime_ns != file.mtime_ns)
      ADD_FAILURE() << program << " changed the modification time of the source " << name;
  }
  return result;
}

// ------------------------------------------------------- records and bytes

uint8_t U8(const Bytes& b, size_t offset) { return static_cast<uint8_t>(LittleEndianValue(b, offset, 1)); }
uint16_t U16(const Bytes& b, size_t offset) { return static_cast<uint16_t>(LittleEndianValue(b, offset, 2)); }
uint32_t U32(const Bytes& b, size_t offset) { return static_cast<uint32_t>(LittleEndianValue(b, offset, 4)); }
// Reads the same two bytes as U16 and takes them as signed: 0xFFFF becomes -1.
int16_t I16(const Bytes& b, size_t offset) { return static_cast<int16_t>(U16(b, offset)); }
int32_t I32(const Bytes& b, size_t offset) { return static_cast<int32_t>(U32(b, offset)); }

// Expects a length byte followed by that many characters: 03 'a' 'b' 'c' gives "abc". A length
// that runs past the record fails the test and gives an empty text instead of a shortened one.
std::string CountedText(const Bytes& b, size_t offset) {
  size_t length = U8(b, offset);
  if (!InRange(b, offset + 1, length)) return {};
  return b.substr(offset + 1, length);
}

std::vector<Bytes> Records(const Bytes& file, size_t record_size) {
  std::vector<Bytes> records;
  // The zero test stands first because the remainder by 0 is undefined. For an uneven size the
  // whole records are still returned and the rest is left out: 250 bytes at 110 give a failure and
  // two records.
  if (record_size == 0 || file.size() % record_size != 0) {
    ADD_FAILURE() << "a file of " << file.size() << " bytes is no whole number of " << record_size
                  << "-byte records";
    if (record_size == 0) return records;
  }
  for (size_t at = 0; at + record_size <= file.size(); at += record_size) {
    records.push_back(file.substr(at, record_size));
  }
  return records;
}

void PutU8(Bytes& b, size_t offset, uint8_t v) { PutLittleEndian(b, offset, v, 1); }
void PutU16(Bytes& b, size_t offset, uint16_t v) { PutLittleEndian(b, offset, v, 2); }
void PutU32(Bytes& b, size_t offset, uint32_t v) { PutLittleEndian(b, offset, v, 4); }

void PutText(Bytes& b, size_t offset, std::string_view text) {
  // The length is stored in one byte, so 256 would wrap to 0; the text is cut after the failure is
  // noted.
  if (text.size() > 255) {
    ADD_FAILURE() << "a counted text holds at most 255 characters, not " << text.size();
    text = text.substr(0, 255);
  }
  PutU8(b, offset, static_cast<uint8_t>(text.size()));
  PutChars(b, offset + 1, text);
}

void PutChars(Bytes& b, size_t offset, std::string_view chars) {
  // Growing first keeps replace from throwing on an offset past the end, and makes it overwrite
  // exactly as many bytes as it writes, so nothing behind them moves.
  Grow(b, offset + chars.size());
  b.replace(offset, chars.size(), chars);
}

// ------------------------------------------------------------------- dates

uint16_t Packed(int year, int month, int day) {
  // February has 29 here; the last condition below refuses that day in years not divisible by
  // four.
  static const int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] ||
      (month == 2 && day == 29 && year % 4 != 0)) {
    return 0xFFFF;
  }
  // Year from 1980, month and day from zero, the lower two in 4 and 5 bits. 15 March 2024 is 44 *
  // 512 + 2 * 32 + 14 = 22606. The largest date, 31 December 2107, gives 65406, so 0xFFFF stays
  // free to mark an invalid one.
  return static_cast<uint16_t>(((year - 1980) << 9) + ((month - 1) << 5) + (day - 1));
}

// Uses the local date at the time of the call; two calls around midnight can differ.
uint16_t PackedToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Packed(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

}  // namespace harness
