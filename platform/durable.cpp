/*
 * Puts new contents in place through a temporary file beside the target, and reads or sets what a
 * path itself carries. Both writers create the temporary file, fill it, close it and rename it
 * over the target; a return before the rename leaves NewFile's destructor to close and remove it.
 * Failures are told as text that Reason builds from errno, so it must run before another call can
 * change errno.
 */
#include "platform/durable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"

namespace dos {

namespace {

std::string Reason(const std::string& path) { return path + ": " + std::strerror(errno); }

// A new file of its own: a leftover of an earlier attempt that was
// stopped is removed first (the name is ours).
int CreateFresh(const std::string& path, mode_t mode) {
  ::unlink(path.c_str());
  // O_EXCL fails the open if the name comes back after the unlink, so nothing put there is written
  // to.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: with 4 of 10 bytes taken, the next round offers the other 6.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Gives "." for "a.txt", "/" for "/a" and "/srv" for "/srv/a".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Closes the descriptor and removes the unfinished file, unless kept.
struct NewFile {
  std::string path;
  int fd = -1;
  bool keep = false;
  ~NewFile() {
    if (fd >= 0) ::close(fd);
    if (!keep) ::unlink(path.c_str());
  }
  bool Close() {
    int done = ::close(fd);
    // Cleared even when close fails, so that the destructor does not close a number that may by
    // then belong to another file.
    fd = -1;
    return done == 0;
  }
  // Renamed over `to`, where it stays.
  bool RenameOver(const std::string& to, std::string& error) {
    if (::rename(path.c_str(), to.c_str()) != 0) {
      error = Reason(to);
      return false;
    }
    keep = true;
    return true;
  }
};

}  // namespace

bool SyncPath(const std::string& posix_path, std::string& error) {
  int fd = ::open(posix_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    error = Reason(posix_path);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) error = Reason(posix_path);
  ::close(fd);
  return ok;
}

bool WriteFileAtomically(const std::string& posix_path, std::string_view bytes, std::string& error) {
  NewFile temp{posix_path + ".new"};
  temp.fd = CreateFresh(temp.path, 0644);
  if (temp.fd < 0 || !WriteAll(temp.fd, bytes) || ::fsync(temp.fd) != 0 || !temp.Close()) {
    error = Reason(temp.path);
    return false;
  }
  // The rename is done before the folder is synced, so false can also mean that the new bytes are
  // already in place.
  return temp.RenameOver(posix_path, error) && SyncPath(FolderOf(posix_path), error);
}

bool CopyFileOver(const std::string& from, const std::string& to,
                  const std::function<void(std::string_view)>& seen, RegularFileFacts& facts,
                  std::string& error) {
  OpenRegular source(from, false, error);
  if (!source.ok()) {
    error = from + ": " + error;
    return false;
  }
  struct stat st = {};
  if (::fstat(source.fd(), &st) != 0) {
    error = Reason(from);
    return false;
  }
  facts = source.facts();
  NewFile temp{to + ".qlxmigrate-new"};
  temp.fd = CreateFresh(temp.path, st.st_mode & 07777);
  if (temp.fd < 0) {
    error = Reason(temp.path);
    return false;
  }
  bool written = true;
  std::string read_error;
  const bool read = source.ReadAll(
      [&](std::string_view run) {
        seen(run);
        written = WriteAll(temp.fd, run);
        return written;
      },
      read_error);
  if (!read) {
    error = from + ": " + read_error;
    return false;
  }
  // The time goes on before the rename, which leaves it as it is.
  const struct timespec times[2] = {{0, UTIME_OMIT}, Timespec(facts.mtime_ns)};
  // The umask may have cut the mode given at creation (0666 under 022 gives 0644), so fchmod sets
  // it in full. The time is set after the last write, which would change it.
  if (!written || ::fchmod(temp.fd, st.st_mode & 07777) != 0 || ::futimens(temp.fd, times) != 0 ||
      !temp.Close()) {
    error = Reason(temp.path);
    return false;
  }
  return temp.RenameOver(to, error);
}

PathFacts LookAt(const std::string& posix_path, std::string* error) {
  PathFacts facts;
  struct stat st = {};
  if (::lstat(posix_path.c_str(), &st) != 0) {
    // A missing path is an ordinary answer and leaves `error` untouched, so a caller should pass
    // it in empty to tell the two cases apart.
    if (error && errno != ENOENT && errno != ENOTDIR) *error = Reason(posix_path);
    return facts;
  }
  facts.kind = S_ISREG(st.st_mode)   ? PathFacts::Kind::kFile
               : S_ISDIR(st.st_mode) ? PathFacts::Kind::kFolder
               : S_ISLNK(st.st_mode) ? PathFacts::Kind::kLink
                                     : PathFacts::Kind::kOther;
  facts.size = static_cast<uint64_t>(st.st_size);
  facts.mtime_ns = Nanoseconds(st.st_mtim);
  return facts;
}

bool SetModificationTime(const std::string& posix_path, int64_t mtime_ns, std::string& error) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, Timespec(mtime_ns)};
  if (::utimensat(AT_FDCWD, posix_path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0) return true;
  error = Reason(posix_path);
  return false;
}

}  // namespace dos
