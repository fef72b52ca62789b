/*
 * Opens a path for reading, keeps the descriptor only if fstat shows a regular file, and hands its
 * bytes to a callback. The type is checked on the open descriptor, so ReadAll reads the very file
 * that was checked. A refused open leaves fd_ at -1, which the destructor skips.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace dos {

int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct timespec Timespec(int64_t ns) {
  struct timespec t = {};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  // Division truncates toward zero, so a time before 1970 can leave a negative remainder: -1 gives
  // 0 s and -1 ns, turned here into -1 s and 999999999 ns.
  if (t.tv_nsec < 0) {
    t.tv_nsec += 1000000000;
    t.tv_sec -= 1;
  }
  return t;
}

OpenRegular::OpenRegular(std::string_view posix_path, bool follow_link, std::string& error) {
  const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow_link ? 0 : O_NOFOLLOW);
  int fd = ::open(std::string(posix_path).c_str(), flags);
  if (fd < 0) {
    error = errno == ELOOP && !follow_link ? "is a symbolic link" : std::strerror(errno);
    return;
  }
  struct stat st = {};
  if (::fstat(fd, &st) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    error =
        S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is no regular file (a FIFO, a device or a socket)";
    ::close(fd);
    return;
  }
  fd_ = fd;
  facts_.size = static_cast<uint64_t>(st.st_size);
  facts_.mtime_ns = Nanoseconds(st.st_mtim);
}

OpenRegular::~OpenRegular() {
  if (fd_ >= 0) ::close(fd_);
}

bool OpenRegular::ReadAll(const std::function<bool(std::string_view)>& run, std::string& error) {
  std::vector<char> buffer(size_t{1} << 20);
  for (;;) {
    ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    // A stop asked for by the callback also returns true, so the caller must keep track of it
    // itself.
    if (!run(std::string_view(buffer.data(), static_cast<size_t>(n)))) return true;
  }
}

}  // namespace dos
