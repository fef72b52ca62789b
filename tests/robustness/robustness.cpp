// The test side uses POSIX directly: attributes, locks, sizes.
#include "tests/robustness/robustness.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/messages/hudson_base.h"

namespace robustness {
namespace {

// Reads the flags first and changes only the immutable bit, so the folder's other attributes
// survive. False means that the folder did not open, or that the file system or the process's
// rights do not allow the change.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return done;
}

// The result is exactly `width` long: shorter text gains blanks, longer text loses its end.
std::string Padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

Bytes RbbsUsers(int count) {
  Bytes file;
  for (int i = 0; i < count; ++i) {
    Bytes b(128, ' ');
    std::string name = "USER ";
    // Letters are base-26 digits, lowest first: 0 gives "A", 26 gives "AB", 27 gives "BB". The
    // size test forces one letter for 0, where k > 0 alone would add none.
    for (int k = i; k > 0 || name.size() == 5; k /= 26) name.push_back(static_cast<char>('A' + k % 26));
    harness::PutChars(b, 0, Padded(name, 31));
    harness::PutChars(b, 31, Padded("SECRET", 15));
    harness::PutU16(b, 46, 10);
    harness::PutChars(b, 62, Padded("SPRINGFIELD", 24));
    harness::PutChars(b, 105, "03-15-92");
    harness::PutChars(b, 114, "14:07");
    file += b;
  }
  return file;
}

void WriteHudsonBase(harness::TempTree& tree, const std::string& dir, int count, int blocks) {
  messages_test::HudsonBase base;
  messages_test::HudsonMessage m;
  m.blocks.assign(static_cast<size_t>(blocks), std::string(200, 't'));
  for (int i = 0; i < count; ++i) {
    // Stays within int16_t: numbers run from 1 to 30000 and then start again.
    m.number = static_cast<int16_t>(i % 30000 + 1);
    // Splits the messages into three consecutive runs: with a count of 4 the boards are 1, 1, 2,
    // 3.
    m.board = static_cast<uint8_t>(i * 3 / count + 1);
    base.Add(m);
  }
  base.Write(tree, dir);
}

std::string MasterLine(const std::string& name, int size, const std::string& description, int category) {
  std::string size_text = std::to_string(size), category_text = std::to_string(category);
  // Size and category are right-aligned, and the category starts at offset 76 (12 + 9 + 2 + 8 + 2
  // + 43). The blank counts are unsigned differences, so the size may have at most 9 digits and
  // the category 3.
  return Padded(name, 12) + std::string(9 - size_text.size(), ' ') + size_text + "  " + "01-15-93" + "  " +
         Padded(description, 43) + std::string(3 - category_text.size(), ' ') + category_text;
}

ReadOnlyFolder::ReadOnlyFolder(harness::TempTree& tree, const std::string& relative)
    : path_(tree.path(relative)) {
  // The attribute is tried first because it binds root too. how_ records which way worked, so that
  // the destructor undoes just that one.
  if (SetImmutable(path_, true)) {
    how_ = kImmutable;
  } else if (!harness::PermissionsBypassed()) {
    tree.SetReadOnly(relative);
    how_ = kPermissions;
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // An immutable folder cannot be emptied or removed, so this object must be destroyed before the
  // tree is deleted.
  if (how_ == kImmutable) SetImmutable(path_, false);
  if (how_ == kPermissions) chmod(path_.c_str(), 0755);
}

HeldFile::HeldFile(const std::string& posix_path) {
  fd_ = open(posix_path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd_ < 0) return;
  // Zeroed start and length cover the whole file, however far it grows; open-file-description
  // locks also require l_pid to be 0.
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  if (fcntl(fd_, F_OFD_SETLK, &lk) != 0) Release();
}

// Closing the descriptor drops the lock. The -1 makes ok() false and a second call, such as the
// destructor's, harmless.
void HeldFile::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

namespace {

// Starts the program with stdin and stderr on /dev/null and stdout on
// `out_fd`; returns its process id.
pid_t Start(const std::string& program, const std::vector<std::string>& args,
            const harness::RunOptions& options, int out_fd) {
  std::vector<std::string> argv_text{program}, env_text;
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  for (const auto& [name, value] : options.env) env_text.push_back(name + "=" + value);
  // Pointers are taken only once both string vectors are complete, as a growing vector would move
  // its strings. The program sees options.env alone, not the test's own environment.
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(out_fd < 0 ? null : out_fd, 1);
    dup2(null, 2);
    if (chdir(options.cwd.c_str()) == 0) execve(argv[0], argv.data(), envp.data());
    // Reached when chdir or execve fails; _exit keeps the child from flushing buffers copied from
    // the test process.
    _exit(127);
  }
  return pid;
}

// The process must not have been reaped yet: until then its id cannot be reused, and if it has
// already ended, its own exit status comes back.
int SignalAndReap(pid_t pid, int signal) {
  kill(pid, signal);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

}  // namespace

int RunUntilStalledThenSignal(const std::string& program, const std::vector<std::string>& args,
                              const harness::RunOptions& options, const std::string& watched, int signal) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = Start(program, args, options, out[1]);
  close(out[1]);
  // Stalled: the watched file has data and has not grown for a while.
  off_t last = -1;
  int quiet = 0;
  // Five quiet looks in a row, 50 ms apart, count as a stall. After 200 looks the signal is sent
  // anyway.
  for (int waited = 0; waited < 10000 && quiet < 5; waited += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    struct stat st;
    off_t size = stat(watched.c_str(), &st) == 0 ? st.st_size : -1;
    // A missing or empty file resets the count, so a slow start is not taken for a stall.
    quiet = size > 0 && size == last ? quiet + 1 : 0;
    last = size;
  }
  int status = SignalAndReap(pid, signal);
  close(out[0]);
  return status;
}

int RunAndKillWhenGrown(const std::string& program, const std::vector<std::string>& args,
                        const harness::RunOptions& options, const std::string& watched, uint64_t size) {
  pid_t pid = Start(program, args, options, -1);
  int status = 0;
  // Looked at without a pause: the file grows page by page while a write
  // is under way, and the kill is meant to meet that write.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    struct stat st;
    if (stat(watched.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) >= size)
      return SignalAndReap(pid, SIGKILL);
    std::this_thread::yield();
  }
  return status;
}

size_t CheckArea(const Bytes& headers, const Bytes& text, size_t first) {
  EXPECT_EQ(headers.size() % messages_test::kHeaderSize, 0u) << "a header cut short";
  size_t count = headers.size() / messages_test::kHeaderSize;
  auto field = [&](size_t i, size_t offset) {
    return harness::U32(headers, i * messages_test::kHeaderSize + offset);
  };
  // Picks up where the header before `first` ended its text: offset at byte 4, length at byte 8.
  // 64 bits keep the sum from wrapping.
  uint64_t previous_end =
      first == 0 || first > count ? 0 : uint64_t{field(first - 1, 4)} + field(first - 1, 8);
  for (size_t i = first; i < count; ++i) {
    uint64_t offset = field(i, 4), length = field(i, 8);
    // Text without a header (a run stopped between the two) may lie
    // between one message's text and the next, but texts never overlap.
    EXPECT_GE(offset, previous_end) << "header " << i;
    // Stops here because the next check reads the text's last byte, which does not exist for an
    // empty or overlong text.
    if (length == 0 || offset + length > text.size()) {
      ADD_FAILURE() << "header " << i << " points at " << offset << "+" << length
                    << " beyond the text file of " << text.size() << " bytes";
      return count;
    }
    EXPECT_EQ(text[offset + length - 1], '\0') << "header " << i;
    previous_end = offset + length;
  }
  return count;
}

}  // namespace robustness
