#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/dir.h"
#include "platform/error.h"
#include "platform/fault.h"
#include "platform/fs.h"
#include "platform/system.h"

namespace dos {
namespace {

constexpr size_t kJumpFill = size_t{4} * 1024;
File* open_files = nullptr;

int LockWholeFile(int fd, short type) {
  struct flock lk {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  lk.l_start = 0;
  lk.l_len = 0;
  lk.l_pid = 0;
  if (fcntl(fd, F_OFD_SETLK, &lk) == 0) return 0;
  return kAccessDenied;
}

// The operator learns why the run stands still, with the file as the
// program names it and as Linux finds it.
void TellWaitingFor(std::string_view path) {
  std::string posix;
  if (ResolvePath(path, posix) != 0) posix = "?";
  ReportLine("Waiting for " + std::string(path) + " (" + posix + "): another program holds it locked.");
}

// Whether r's entry is a symbolic link, looked at relative to `dir_fd`
// where one is given.
bool IsLink(const fs::Resolved& r, int dir_fd) {
  struct stat st;
  int found =
      dir_fd >= 0 ? fstatat(dir_fd, r.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) : lstat(r.posix().c_str(), &st);
  return found == 0 && S_ISLNK(st.st_mode);
}

// How many bytes from `p` stand before a line's end or the end of the
// text (CR, LF, 0x1A), found in vector steps.
size_t LineRun(const unsigned char* p, size_t n) {
  if (const void* lf = std::memchr(p, '\n', n))
    n = static_cast<size_t>(static_cast<const unsigned char*>(lf) - p);
  if (const void* cr = std::memchr(p, '\r', n))
    n = static_cast<size_t>(static_cast<const unsigned char*>(cr) - p);
  if (const void* eof = std::memchr(p, 0x1A, n))
    n = static_cast<size_t>(static_cast<const unsigned char*>(eof) - p);
  return n;
}

}  // namespace

int CheckSpecialFile(std::string_view path) {
  // One file's kind lists no folder for it.
  fs::Resolved r = fs::Resolve(path, fs::ResolveLast::kAsSpelledFirst);
  if (r.error != 0 || !r.has_name || !r.exists) return 0;
  return r.is_special ? kAccessDenied : 0;  // the listing (or the look) tells the entry's kind
}

File::File(size_t record_size)
    : record_size_(record_size),
      aligned_unit_(AlignedUnit(record_size)),
      write_room_(WriteRoom(record_size)) {}

// A run that starts on a record's boundary stops at the next multiple of
// the aligned unit that its room reaches, so that every later run starts
// and ends aligned (an append to an old file starts anywhere); any other
// run (no such unit, or records that lie off their multiples in a torn
// file) holds whole records from its start.
size_t File::RunRoom(uint64_t start) const {
  if (aligned_unit_ != 0 && start % record_size_ == 0)
    return write_room_ - static_cast<size_t>(start % aligned_unit_);
  return write_room_;
}

File::~File() {
  if (fd_ < 0) return;
  FlushWrites();
  ::close(fd_);
  fd_ = -1;
  if (prev_open_) prev_open_->next_open_ = next_open_;
  else if (open_files == this) open_files = next_open_;
  if (next_open_) next_open_->prev_open_ = prev_open_;
}

Folder::Folder(std::string_view folder) : text_(folder), resolved_(std::make_unique<fs::Resolved>()) {}

Folder::~Folder() = default;

const fs::Resolved& Folder::Resolve(std::string_view name) {
  fs::Resolved& r = *resolved_;
  // The last resolution left r in the directory the text still means.
  if (text_.Owns(name) && text_.Known() != nullptr && fs::ResolveIn(text_.text(), name, r)) return r;
  r = fs::Resolve(text_.PathOf(name));
  text_.Learn(name, r.error == 0 ? r.dir : std::string());
  return r;
}

int File::StartOpen(std::string_view path, bool create) {
  if (fd_ >= 0) Close();
  locked_out_ = false;
  if (int injected = fault::Check(create ? "create" : "open", path)) {
    // An injected denial stands for another program's lock, the denial
    // that callers wait out.
    locked_out_ = injected == kAccessDenied;
    return injected;
  }
  return 0;
}

int File::OpenFd(std::string_view path, bool create, Access access, bool must_be_new) {
  if (int injected = StartOpen(path, create)) return injected;
  return OpenResolved(path, fs::Resolve(path), create, access, must_be_new);
}

int File::OpenFdIn(Folder& folder, const std::string& path, std::string_view name, bool create,
                   Access access) {
  if (int injected = StartOpen(path, create)) return injected;
  return OpenResolved(path, folder.Resolve(name), create, access, false);
}

int File::OpenResolved(std::string_view path, const fs::Resolved& r, bool create, Access access,
                       bool must_be_new) {
  if (r.error != 0) return r.error;
  if (!r.has_name || r.is_dir) return kAccessDenied;
  if (!create && !r.exists) return kFileNotFound;
  if (must_be_new && r.exists) return kFileExists;
  // A DOS file is a regular file. Anything else (a FIFO, a device, a
  // socket) could block the open or the reads for ever, or never end: the
  // listing tells what kind each entry is.
  if (r.exists && r.is_special) return kAccessDenied;
  const bool read = access != Access::kWrite;
  const bool write = access != Access::kRead;
  // Non-blocking, so that a FIFO put in the file's place since the listing
  // cannot hold the open; fstat below refuses it then (a regular file's
  // reads and writes pay no heed to the flag). A name that is absent to us
  // may still be a link that leads nowhere: creating through it would make
  // a file wherever it points. Nor may it make a file we did not look at
  // into a new one: it is created only where nothing of the name is.
  int flags = (read && write ? O_RDWR
               : write       ? O_WRONLY
                             : O_RDONLY) |
              O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0) | (must_be_new ? O_EXCL : 0) |
              (create && !r.exists ? O_NOFOLLOW | O_EXCL : 0);
  // Relative to the folder kept open since its listing: no walk of the path.
  int dir_fd = r.dir_fd;
  int fd =
      dir_fd >= 0 ? ::openat(dir_fd, r.name.c_str(), flags, 0666) : ::open(r.posix().c_str(), flags, 0666);
  // Out of descriptors while kept folders hold some: they give theirs up,
  // and the file is named by its whole path.
  if (fd < 0 && fs::FreeKeptDescriptors(errno)) {
    dir_fd = -1;
    fd = ::open(r.posix().c_str(), flags, 0666);
  }
  const int open_errno = errno;
  if (fd < 0 && create && !r.exists && IsLink(r, dir_fd)) return kAccessDenied;
  errno = open_errno;
  if (fd < 0 && create && !r.exists && errno == EEXIST) {
    // Another program made it since the listing was read, maybe within
    // the same tick of the directory's time: later lookups must see it.
    fs::Added(r.dir, r.name, false);
    if (must_be_new) return kFileExists;
    // An old file of the name after all, replaced as one: under its lock,
    // and not when it is read-only.
    return OpenFd(path, create, access);
  }
  if (fd < 0) return fs::OpenError(errno);  // a FIFO without a reader: ENXIO, 5
  if (LockWholeFile(fd, write ? F_WRLCK : F_RDLCK) != 0) {
    ::close(fd);
    // Another program opened the new file between its creation and the
    // lock: for it the file existed, and so it does for us.
    if (!must_be_new) {
      locked_out_ = true;
      return kAccessDenied;
    }
    fs::Added(r.dir, r.name, false);
    return kFileExists;
  }
  // Only now, with the write lock held, may an old file of the name lose
  // its contents; and what the name holds is a regular file, or nothing
  // is done with it.
  // A file that this very open made (O_EXCL: nothing was of the name) is a
  // new, empty regular file, and none we create is read-only to us: a look
  // would tell nothing more. A create that must be new still looks, as its
  // size tells whether another program wrote the file before our lock.
  struct stat st {};
  if (create && !r.exists && !must_be_new) {
    st.st_size = 0;
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  // A file without its owner's write permission is read-only, as DOS
  // keeps it, even for root, whom the kernel would let write it.
  if (write && r.exists && (st.st_mode & S_IWUSR) == 0) {
    ::close(fd);
    return kAccessDenied;
  }
  if (must_be_new && st.st_size != 0) {
    // Written by another program before we held the lock: never cut it.
    ::close(fd);
    fs::Added(r.dir, r.name, false);
    return kFileExists;
  }
  if (create && st.st_size != 0) {
    if (ftruncate(fd, 0) != 0) {
      int err = errno;
      ::close(fd);
      return fs::OpenError(err);
    }
    st.st_size = 0;
  }
  if (create && !r.exists) fs::Added(r.dir, r.name, false);
  fd_ = fd;
  path_.assign(path);
  linux_path_.assign(r.dir);
  if (r.dir != "/") linux_path_ += '/';
  linux_path_ += r.name;
  readable_ = read;
  writable_ = write;
  position_ = 0;
  size_ = static_cast<uint64_t>(st.st_size);
  buffer_start_ = 0;
  buffer_fill_ = 0;
  fill_size_ = kReadSize;
  will_read_ = 0;
  buffer_dirty_ = false;
  write_failed_ = false;
  next_open_ = open_files;
  prev_open_ = nullptr;
  if (open_files) open_files->prev_open_ = this;
  open_files = this;
  return 0;
}

// The one loop of every wait. A wait for a lock, the one wait that may
// last, is told on stderr once it has taken two seconds.
template <class Attempt>
int File::Retrying(std::string_view path, const Retry& retry, Attempt&& attempt) {
  const bool for_lock = retry.on == Retry::On::kLock;
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  int error = attempt();
  for (int tried = 1; error != 0 && (retry.attempts == kWithoutLimit || tried < retry.attempts) &&
                      (!for_lock || (error == kAccessDenied && locked_out_));
       ++tried) {
    if (for_lock && !told && std::chrono::steady_clock::now() - start >= std::chrono::seconds(2)) {
      TellWaitingFor(path);
      told = true;
    }
    Delay(retry.pause_ms);
    error = attempt();
  }
  return error;
}

int File::TryOpenFile(std::string_view path, Access access, const Retry& retry) {
  return Retrying(path, retry, [&] { return OpenFd(path, false, access); });
}

int File::TryCreateFile(std::string_view path, const Retry& retry) {
  return Retrying(path, retry, [&] { return OpenFd(path, true, Access::kWrite); });
}

int File::TryCreateNewFile(std::string_view path) { return OpenFd(path, true, Access::kWrite, true); }

int File::TryOpenFile(Folder& folder, std::string_view name, Access access, const Retry& retry) {
  const std::string& path = folder.PathOf(name);
  return Retrying(path, retry, [&] { return OpenFdIn(folder, path, name, false, access); });
}

int File::TryCreateFile(Folder& folder, std::string_view name, const Retry& retry) {
  const std::string& path = folder.PathOf(name);
  return Retrying(path, retry, [&] { return OpenFdIn(folder, path, name, true, Access::kWrite); });
}

void File::OpenFile(std::string_view path, Access access, const Retry& retry) {
  if (int error = TryOpenFile(path, access, retry)) RunTimeError(error, "open", path);
}

void File::OpenFile(Folder& folder, std::string_view name, Access access, const Retry& retry) {
  if (int error = TryOpenFile(folder, name, access, retry)) RunTimeError(error, "open", folder.PathOf(name));
}

void FileWriter::Create(std::string_view path, const Retry& retry) {
  if (int error = TryCreate(path, retry)) RunTimeError(error, "create", path);
}

void FileWriter::Create(Folder& folder, std::string_view name, const Retry& retry) {
  if (int error = TryCreateFile(folder, name, retry)) RunTimeError(error, "create", folder.PathOf(name));
}

bool FileWriter::CreateNewOrOpen(std::string_view path, const Retry& retry) {
  const int error = TryCreateNew(path);
  if (error == 0) return true;
  if (error != kFileExists) RunTimeError(error, "create", path);
  Open(path, retry);
  return false;
}

void FileWriter::CutTo(uint64_t records) {
  SeekRecord(records);
  Truncate();
}

void File::EnsureBuffer(size_t bytes) {
  if (buffer_size_ >= bytes) return;
  buffer_.reset(new unsigned char[bytes]);
  buffer_size_ = bytes;
}

void File::Fill() {
  EnsureBuffer(kReadSize);
  // Read-ahead that grows while the reading goes on where the last fill
  // ended, and starts small again after a jump (a message's first block),
  // so that short runs of records are not paid for with whole buffers.
  // An announced read after a jump takes what was announced; reading on
  // where the last fill ended grows, announced or not (a message whose
  // blocks follow those of the one before).
  size_t want;
  const bool follows = position_ == buffer_start_ + buffer_fill_;
  const size_t announced =
      static_cast<size_t>(std::min<uint64_t>(std::max<uint64_t>(will_read_, kJumpFill), kReadSize));
  if (follows) {
    fill_size_ = std::min(fill_size_ * 2, kReadSize);
    want = will_read_ != 0 ? std::max(fill_size_, announced) : fill_size_;
  } else {
    fill_size_ = will_read_ != 0 ? announced : kJumpFill;
    want = fill_size_;
  }
  will_read_ = 0;
  // No read is spent to learn that the end has come (the file is held
  // locked, so its size stands).
  if (size_ > position_ && size_ - position_ < want) want = static_cast<size_t>(size_ - position_);
  buffer_start_ = position_;
  buffer_fill_ = 0;
  while (buffer_fill_ < want) {
    ssize_t n = ::pread(fd_, buffer_.get() + buffer_fill_, want - buffer_fill_,
                        static_cast<off_t>(buffer_start_ + buffer_fill_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RunTimeError(kReadPastEnd, "read", path_);
    if (n == 0) break;
    buffer_fill_ += static_cast<size_t>(n);
  }
}

// A file open for reading and writing reads what it wrote: pending bytes
// go to the disk before a read looks there.
inline void File::FlushBeforeRead() {
  if (buffer_dirty_ && !FlushWrites()) FailWrite();
}

inline void File::CheckRead() {
  if (fd_ < 0 || !readable_) RunTimeError(kAccessDenied, "read", path_);
  if (int injected = fault::Check("read", path_)) RunTimeError(injected, "read", path_);
  FlushBeforeRead();
}

void File::ReadBytes(void* out, size_t count) {
  CheckRead();
  CopyOut(static_cast<unsigned char*>(out), count);
}

const unsigned char* File::ReadRecordsInPlace(size_t most, size_t& count, void* spare) {
  CheckRead();
  count = 0;
  if (most == 0) return nullptr;
  // The buffer is filled where ReadBytes would fill it: the same reads.
  if (position_ < buffer_start_ || position_ >= buffer_start_ + buffer_fill_) {
    Fill();
    if (buffer_fill_ == 0) RunTimeError(kReadPastEnd, "read", path_);
  }
  const size_t offset = static_cast<size_t>(position_ - buffer_start_);
  const size_t whole = (buffer_fill_ - offset) / record_size_;
  if (whole == 0) {
    CopyOut(static_cast<unsigned char*>(spare), record_size_);
    count = 1;
    return static_cast<const unsigned char*>(spare);
  }
  count = std::min(whole, most);
  position_ += count * record_size_;
  return buffer_.get() + offset;
}

void File::CopyOut(unsigned char* dst, size_t count) {
  while (count > 0) {
    if (position_ < buffer_start_ || position_ >= buffer_start_ + buffer_fill_) {
      Fill();
      if (buffer_fill_ == 0) RunTimeError(kReadPastEnd, "read", path_);
    }
    size_t offset = static_cast<size_t>(position_ - buffer_start_);
    size_t n = std::min(count, buffer_fill_ - offset);
    std::memcpy(dst, buffer_.get() + offset, n);
    dst += n;
    count -= n;
    position_ += n;
  }
}

size_t File::ReadAvailable(void* out, size_t count) {
  if (fd_ < 0 || !readable_) RunTimeError(kAccessDenied, "read", path_);
  FlushBeforeRead();
  for (;;) {
    ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(position_));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RunTimeError(kReadPastEnd, "read", path_);
    position_ += static_cast<uint64_t>(n);
    return static_cast<size_t>(n);
  }
}

bool File::FlushWrites() {
  if (!buffer_dirty_ || buffer_fill_ == 0) {
    buffer_dirty_ = false;
    buffer_fill_ = 0;
    buffer_start_ = position_;
    return true;
  }
  // Bytes that depend on the first file's never reach the disk without
  // them: when those could not be written, these are dropped as well.
  if (!FlushFirstFile()) {
    buffer_dirty_ = false;
    buffer_fill_ = 0;
    write_failed_ = true;
    return false;
  }
  size_t done = 0;
  while (done < buffer_fill_) {
    ssize_t n =
        ::pwrite(fd_, buffer_.get() + done, buffer_fill_ - done, static_cast<off_t>(buffer_start_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Keep whole records only: a record cut by a full disk goes.
      uint64_t good = buffer_start_ + done;
      struct stat st;
      if (fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) <= good) {
        [[maybe_unused]] int ignored = ftruncate(fd_, static_cast<off_t>(good - good % record_size_));
      }
      buffer_dirty_ = false;
      buffer_fill_ = 0;
      write_failed_ = true;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  buffer_dirty_ = false;
  buffer_fill_ = 0;
  buffer_start_ = position_;
  return true;
}

// A full buffer goes to disk in whole records; the start of a record that
// the buffer's end cut stays for the next flush. So the file never ends
// inside a record, whenever the program stops.
bool File::FlushFullBuffer() {
  const size_t cut = buffer_fill_ % record_size_;
  const size_t whole = buffer_fill_ - cut;
  buffer_fill_ = whole == 0 ? cut : whole;  // a record larger than the buffer goes in parts
  if (!FlushWrites()) return false;
  const size_t kept = whole == 0 ? 0 : cut;
  std::memmove(buffer_.get(), buffer_.get() + whole, kept);
  buffer_fill_ = kept;
  StartRun(position_ - kept);
  buffer_dirty_ = true;
  return true;
}

// Flushes directly, never through Flush(): a failure here is reported by the
// caller, so that the way out (FlushAll) cannot recurse.
bool File::FlushFirstFile() {
  File* first = flush_first_;
  if (first == nullptr) return true;
  if (first->fd_ >= 0 && first->writable_) first->FlushWrites();
  return !first->write_failed_;
}

// Names the file whose write failed, which may be the one flushed first.
void File::FailWrite() {
  const File* failed = flush_first_ != nullptr && flush_first_->write_failed_ ? flush_first_ : this;
  RunTimeError(kWriteFault, "write", failed->path_);
}

void File::WriteBytes(const void* data, size_t count) {
  if (fd_ < 0) RunTimeError(kAccessDenied, "write", path_);
  if (int injected = fault::Check("write", path_)) RunTimeError(injected, "write", path_);
  // Most writes add to the end of the buffered run, within its room.
  if (buffer_dirty_ && position_ == buffer_start_ + buffer_fill_ && count != 0 &&
      count <= run_room_ - buffer_fill_) {
    std::memcpy(buffer_.get() + buffer_fill_, data, count);
    buffer_fill_ += count;
    position_ += count;
    size_ = std::max(size_, position_);
    return;
  }
  WriteThroughBuffer(data, count);
}

void File::WriteThroughBuffer(const void* data, size_t count) {
  if (!buffer_dirty_) {
    EnsureBuffer(write_room_);
    StartRun(position_);
    buffer_fill_ = 0;
    buffer_dirty_ = true;
  }
  auto* src = static_cast<const unsigned char*>(data);
  while (count > 0) {
    // The position lies within the buffered run or at its end (a seek
    // elsewhere flushed it).
    size_t offset = static_cast<size_t>(position_ - buffer_start_);
    if (offset == run_room_) {
      if (!FlushFullBuffer()) FailWrite();
      offset = static_cast<size_t>(position_ - buffer_start_);
    }
    size_t n = std::min(count, run_room_ - offset);
    std::memcpy(buffer_.get() + offset, src, n);
    buffer_fill_ = std::max(buffer_fill_, offset + n);
    src += n;
    count -= n;
    position_ += n;
  }
  size_ = std::max(size_, position_);
}

void File::SeekRecord(uint64_t record) {
  if (fd_ < 0) RunTimeError(kAccessDenied, "seek", path_);
  if (int injected = fault::Check("seek", path_)) RunTimeError(injected, "seek", path_);
  const uint64_t target = record * record_size_;
  // Records written in place within what is still buffered stay in the
  // buffer: a run of them reaches the disk in one write.
  const bool buffered = buffer_dirty_ && target >= buffer_start_ && target <= buffer_start_ + buffer_fill_;
  if (writable_ && !buffered && !FlushWrites()) FailWrite();
  position_ = target;
}

void File::WillRead(uint64_t bytes) {
  // Only worth a note when the bytes are not in the buffer already.
  bool buffered = position_ >= buffer_start_ && position_ + bytes <= buffer_start_ + buffer_fill_;
  will_read_ = writable_ || buffered ? 0 : bytes;
}

void File::SeekEnd() {
  if (fd_ < 0) RunTimeError(kAccessDenied, "seek", path_);
  if (int injected = fault::Check("seek", path_)) RunTimeError(injected, "seek", path_);
  if (writable_ && !FlushWrites()) FailWrite();
  position_ = size_;
}

void File::Truncate() {
  if (fd_ < 0 || !writable_) RunTimeError(kAccessDenied, "truncate", path_);
  if (int injected = fault::Check("truncate", path_)) RunTimeError(injected, "truncate", path_);
  if (!FlushWrites()) FailWrite();
  if (::ftruncate(fd_, static_cast<off_t>(position_)) != 0) RunTimeError(kWriteFault, "truncate", path_);
  size_ = position_;
}

void File::Close() {
  if (fd_ < 0) return;
  if (int injected = fault::Check("close", path_)) RunTimeError(injected, "close", path_);
  bool ok = !writable_ || FlushWrites();
  int fd = fd_;
  fd_ = -1;
  if (prev_open_) prev_open_->next_open_ = next_open_;
  else if (open_files == this) open_files = next_open_;
  if (next_open_) next_open_->prev_open_ = prev_open_;
  prev_open_ = next_open_ = nullptr;
  bool closed = ::close(fd) == 0 || errno == EINTR;
  if (!ok) FailWrite();
  if (!closed) RunTimeError(writable_ ? kWriteFault : kAccessDenied, "close", path_);
}

void File::FlushAll() {
  for (File* f = open_files; f != nullptr; f = f->next_open_)
    if (f->writable_) f->FlushWrites();
}

// ---- TextFile ----

TextFile::TextFile(size_t buffer_size) : File(1), buffer_size_(buffer_size == 0 ? 1 : buffer_size) {}

int TextFile::TryOpen(std::string_view path) {
  pos_ = fill_ = 0;
  return TryOpenFile(path, Access::kRead, kOnce);
}

void TextFile::Open(std::string_view path) {
  if (int error = TryOpen(path)) RunTimeError(error, "open", path);
}

int TextFile::Peek() {
  if (pos_ == fill_) {
    if (buffer_.size() != buffer_size_) buffer_.resize(buffer_size_);
    fill_ = ReadAvailable(buffer_.data(), buffer_.size());
    pos_ = 0;
    if (fill_ == 0) return -1;
  }
  return buffer_[pos_];
}

bool TextFile::AtEnd() {
  int c = Peek();
  return c < 0 || c == 0x1A;
}

std::string TextFile::ReadLine(size_t max) {
  std::string line;
  ReadLine(line, max);
  return line;
}

void TextFile::ReadLine(std::string& line, size_t max) {
  if (int injected = fault::Check("read", Path())) RunTimeError(injected, "read", Path());
  line.clear();
  for (;;) {
    int c = Peek();
    if (c < 0 || c == 0x1A) break;
    // The line's characters up to its end (or the buffer's) go over at once.
    const unsigned char* from = buffer_.data() + pos_;
    size_t end = LineRun(from, fill_ - pos_) + pos_;
    if (end > pos_) {
      if (line.size() < max)
        line.append(reinterpret_cast<const char*>(buffer_.data()) + pos_,
                    std::min(end - pos_, max - line.size()));
      pos_ = end;
      continue;
    }
    ++pos_;
    if (c == '\r') {
      if (Peek() == '\n') ++pos_;
      break;
    }
    break;  // '\n'
  }
}

}  // namespace dos
