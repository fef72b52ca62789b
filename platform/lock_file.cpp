/*
 * Makes a file's existence and a write lock on it serve together as a claim on a path. Take opens
 * or creates the file, locks it, then checks that the path still names it; only then is the
 * descriptor kept for SetHolder and Release. LockFileHeld asks about the lock through a descriptor
 * of its own, so it also sees one this process holds.
 */
#include "platform/lock_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace dos {

namespace {

struct flock WholeFile(short type) {
  struct flock lk = {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  // Length 0 reaches to the end of the file however it grows, so an empty file can be locked too.
  lk.l_len = 0;
  return lk;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

LockFile::Outcome LockFile::Take(const std::string& posix_path, std::string& error) {
  Release();
  // A few tries: each time the file went away between the open and the
  // lock (its holder let it go), the next one makes it anew.
  for (int attempt = 0; attempt < 20; ++attempt) {
    bool made = true;
    int fd = ::open(posix_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = ::open(posix_path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) {
      error = posix_path + ": " + (errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
      return Outcome::kFailed;
    }
    struct stat opened = {}, named = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      error = posix_path + ": is no regular file";
      ::close(fd);
      return Outcome::kFailed;
    }
    struct flock lk = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lk) != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EAGAIN || e == EACCES) return Outcome::kHeld;
      error = posix_path + ": " + std::strerror(e);
      return Outcome::kFailed;
    }
    // The lock may be on a file its last holder has just unlinked, while another process locks a
    // new one at the same path.
    if (::lstat(posix_path.c_str(), &named) != 0 || !SameFile(opened, named)) {
      ::close(fd);
      continue;
    }
    fd_ = fd;
    path_ = posix_path;
    made_ = made;
    return Outcome::kTaken;
  }
  error = posix_path + ": it keeps being removed and made again";
  return Outcome::kFailed;
}

bool LockFile::SetHolder(std::string_view text, std::string& error) {
  if (fd_ < 0) return false;
  size_t done = 0;
  // Emptied first, so that a shorter text leaves no tail of the old one.
  if (::ftruncate(fd_, 0) == 0)
    while (done < text.size()) {
      ssize_t n = ::pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  if (done == text.size()) return true;
  error = path_ + ": " + std::strerror(errno);
  return false;
}

void LockFile::Release() {
  if (fd_ < 0) return;
  struct stat opened = {}, named = {};
  // Unlinked while still locked: closing first would let another process take this file and then
  // lose its name.
  if (::fstat(fd_, &opened) == 0 && ::lstat(path_.c_str(), &named) == 0 && SameFile(opened, named))
    ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
}

bool LockFileHeld(const std::string& posix_path) {
  int fd = ::open(posix_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lk = WholeFile(F_WRLCK);
  // F_OFD_GETLK takes no lock; it sets F_UNLCK when nothing conflicts.
  const bool held = ::fcntl(fd, F_OFD_GETLK, &lk) == 0 && lk.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

int ProcessId() { return static_cast<int>(::getpid()); }

// Signal 0 only probes; EPERM still proves the process exists.
bool ProcessRunning(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace dos
