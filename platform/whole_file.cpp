#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace dos {

namespace {

// The descriptor closed however the read ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool ReadWholeRegularFile(std::string_view posix_path, uint64_t max_bytes, std::string& bytes,
                          std::string& error) {
  bytes.clear();
  // Non-blocking: the open of a FIFO returns at once, and fstat refuses it.
  Descriptor file{::open(std::string(posix_path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (file.fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  struct stat st = {};
  if (::fstat(file.fd, &st) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error =
        S_ISDIR(st.st_mode) ? "is a folder, not a file" : "is no regular file (a FIFO, a device or a socket)";
    return false;
  }
  const auto too_large = [&] {
    error = "is larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  };
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return too_large();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<uint64_t>(n) > max_bytes) return too_large();
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace dos
