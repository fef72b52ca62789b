// DOS files: record files read or written, message texts written, text
// files read, with DOS sharing over open-file-description locks.
//
// A file's kind says what may be done with it: a RecordReader<R> reads
// records of type R, a RecordWriter<R> writes them (and reads back those of
// a file opened to extend), a ByteWriter writes byte runs (a message text),
// a TextFile reads lines.
// Every operation either succeeds or ends the run with the run-time error,
// except the Try forms, which hand the DOS error back.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/error.h"
#include "platform/fault.h"
#include "platform/folder_text.h"

namespace dos {

namespace fs {
struct Resolved;
}

// How an open or a create that fails is tried again: up to `attempts`
// tries in all (kWithoutLimit: for as long as it fails so), `pause_ms`
// apart, while the error is one that `on` names. Any other error, or the
// error of the last try, is the open's. After two seconds of waiting for a
// lock one line on stderr names the file waited for.
struct Retry {
  enum class On {
    kLock,      // error 5 from another program's lock (not a read-only file)
    kAnyError,  // whatever the error (a folder made later, say)
  };
  int attempts = 1;
  unsigned pause_ms = 0;
  On on = On::kLock;
};
inline constexpr int kWithoutLimit = 0;
inline constexpr Retry kOnce{};

// A folder whose files are opened one after another by name (a run's
// sources, or its targets). Opening `name` in it is opening the path of
// the folder's text and the name, with every lock, refusal, error and
// message of an open by that path; but a name of its own (no separator,
// colon or NUL, not "." or "..") is looked up in the folder's kept listing
// and opened relative to the kept folder, without a path to resolve. The
// folder's text is resolved by the first open, and again only once another
// lookup found that it may mean another folder now.
class Folder {
 public:
  // `folder` as the path's text before the name: a directory text ending
  // in a separator (any other text is only ever opened by its whole path).
  explicit Folder(std::string_view folder);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // The path that opening `name` opens, as the program spells it.
  const std::string& PathOf(std::string_view name) { return text_.PathOf(name); }

 private:
  friend class File;
  // What PathOf(name), the path made last, names.
  const fs::Resolved& Resolve(std::string_view name);

  FolderText text_;
  std::unique_ptr<fs::Resolved> resolved_;  // by the last open
};

// What every file kind shares: the open with its lock, the buffer, the
// position, and the errors. Reads and writes are buffered; a failed write
// ends the run with error 101 and leaves only whole records on the disk.
class File {
 public:
  ~File();  // closes without reporting; call Close() to have errors checked
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  uint64_t Size() const { return size_; }  // in bytes
  bool AtEnd() const { return position_ >= size_; }
  // Where the open file lies on Linux, for the operator.
  const std::string& LinuxPath() const { return linux_path_; }
  // The records of the file that are there in full, and whether a part of
  // one follows them.
  uint64_t WholeRecords() const { return size_ / record_size_; }
  bool EndsInsideRecord() const { return size_ % record_size_ != 0; }
  void Close();

  // Flushes every open file, ignoring errors; used on the way out.
  static void FlushAll();

 protected:
  explicit File(size_t record_size);

  enum class Access { kRead, kWrite, kReadWrite };
  [[nodiscard]] int TryOpenFile(std::string_view path, Access access, const Retry& retry);
  [[nodiscard]] int TryCreateFile(std::string_view path, const Retry& retry);
  // The same for a name in a folder.
  [[nodiscard]] int TryOpenFile(Folder& folder, std::string_view name, Access access, const Retry& retry);
  [[nodiscard]] int TryCreateFile(Folder& folder, std::string_view name, const Retry& retry);
  // Creates the file only where none of the name exists (in any letter
  // case), never touching one that does: kFileExists then, also when
  // another program made it in the meantime and got to it first.
  [[nodiscard]] int TryCreateNewFile(std::string_view path);
  void OpenFile(std::string_view path, Access access, const Retry& retry);
  void OpenFile(Folder& folder, std::string_view name, Access access, const Retry& retry);

  void ReadBytes(void* buffer, size_t count);  // short: error 100
  // Up to `most` records from the position on, read as ReadBytes reads
  // them but left where the buffer holds them: as many as it holds whole,
  // at least one (copied into `spare`, a record's room, where the buffer's
  // end cuts it); `count` says how many. Valid until the next operation on
  // this file.
  const unsigned char* ReadRecordsInPlace(size_t most, size_t& count, void* spare);
  size_t ReadAvailable(void* buffer, size_t count);  // 0 at the end
  void WriteBytes(const void* buffer, size_t count);
  // The same for a record: one that the buffer holds, or has room for
  // behind what it holds, moves without a call (a run of records is
  // mostly that); any other goes through ReadBytes or WriteBytes.
  template <size_t kCount>
  void ReadRecordBytes(void* record);
  template <size_t kCount>
  void WriteRecordBytes(const void* record);
  void SeekRecord(uint64_t record);
  // Tells how many bytes the reading from here on will take, so that the
  // next fill reads no more than that (a message's blocks after a jump).
  void WillRead(uint64_t bytes);
  void SeekEnd();
  // Ends the file at the current position, dropping what lies behind it.
  void Truncate();
  // Before this file's buffered bytes reach the disk, those of `first` do.
  // Once a write of `first` has failed, this file's buffered bytes are
  // dropped, never written. `first` must outlive this file's last flush.
  void FlushFirst(File* first) { flush_first_ = first; }

 private:
  int OpenFd(std::string_view path, bool create, Access access, bool must_be_new = false);
  // `path` is folder.PathOf(name), made once for all the tries.
  int OpenFdIn(Folder& folder, const std::string& path, std::string_view name, bool create, Access access);
  // Before an open: 0, or the error injected into it.
  int StartOpen(std::string_view path, bool create);
  int OpenResolved(std::string_view path, const fs::Resolved& r, bool create, Access access,
                   bool must_be_new);
  template <class Attempt>
  int Retrying(std::string_view path, const Retry& retry, Attempt&& attempt);
  bool FlushWrites();      // false on a failed write
  bool FlushFullBuffer();  // whole records only; false on a failed write
  bool FlushFirstFile();   // false when `flush_first_` could not write
  void FailWrite();
  // WriteBytes beyond the buffered run's end or its room: kept apart, so
  // that the common write makes no more than its copy.
  [[gnu::noinline]] void WriteThroughBuffer(const void* data, size_t count);
  void FlushBeforeRead();
  void CheckRead();
  void CopyOut(unsigned char* dst, size_t count);
  void Fill();

  // Reads fill up to 64 KiB. A write run holds up to WriteRoom(record
  // size) bytes and ends where a flush of whole records falls on a
  // multiple of 64 KiB in the file (see RunRoom): the page cache takes
  // such writes for less than the same bytes at offsets that drift.
  static constexpr size_t kReadSize = size_t{64} * 1024;
  static constexpr size_t kAlignment = size_t{64} * 1024;
  static constexpr size_t kMostWriteRoom = size_t{256} * 1024;
  // The smallest run that ends aligned whenever it starts aligned: both a
  // multiple of the record size and of 64 KiB. 0 where that is more than a
  // buffer may hold (a 110-byte record would need 3.4 MiB).
  static constexpr size_t AlignedUnit(size_t record_size) {
    const size_t unit = std::lcm(record_size, kAlignment);
    return unit <= kMostWriteRoom ? unit : 0;
  }
  // As many such units as 256 KiB hold; where there is none, as many
  // whole records.
  static constexpr size_t WriteRoom(size_t record_size) {
    const size_t unit = AlignedUnit(record_size);
    if (unit != 0) return kMostWriteRoom / unit * unit;
    return std::max(record_size, kMostWriteRoom / record_size * record_size);
  }
  // The room of a write run that starts at file offset `start`.
  size_t RunRoom(uint64_t start) const;
  void StartRun(uint64_t start) {
    buffer_start_ = start;
    run_room_ = RunRoom(start);
  }

  size_t record_size_;
  size_t aligned_unit_;
  size_t write_room_;
  int fd_ = -1;
  std::string path_;
  std::string linux_path_;
  bool readable_ = false;
  bool writable_ = false;
  uint64_t position_ = 0;  // logical position in bytes
  uint64_t size_ = 0;      // logical size in bytes
  // One buffer for the object's life, reused by every file it opens and
  // not cleared: only the bytes counted by buffer_fill_ mean anything.
  // At least `bytes` of room, allocated anew (the contents lost) only
  // when there is less: called where the buffer holds nothing needed.
  void EnsureBuffer(size_t bytes);
  std::unique_ptr<unsigned char[]> buffer_;
  size_t buffer_size_ = 0;
  uint64_t buffer_start_ = 0;     // file offset of buffer_[0]
  size_t buffer_fill_ = 0;        // valid (read) or pending (write) bytes
  size_t run_room_ = 0;           // bytes the write run from buffer_start_ may hold
  size_t fill_size_ = kReadSize;  // bytes the next read fill asks for
  uint64_t will_read_ = 0;        // announced by WillRead, for the next fill
  bool buffer_dirty_ = false;
  bool write_failed_ = false;  // a write of this open file failed
  bool locked_out_ = false;
  File* flush_first_ = nullptr;
  File* prev_open_ = nullptr;
  File* next_open_ = nullptr;
};

template <size_t kCount>
void File::ReadRecordBytes(void* record) {
  const uint64_t offset = position_ - buffer_start_;
  if (fd_ >= 0 && readable_ && !buffer_dirty_ && position_ >= buffer_start_ &&
      offset + kCount <= buffer_fill_) {
    if (int injected = fault::Check("read", path_)) RunTimeError(injected, "read", path_);
    std::memcpy(record, buffer_.get() + offset, kCount);
    position_ += kCount;
    return;
  }
  ReadBytes(record, kCount);
}

// A buffer that holds writes holds the position within its run or at its
// end (a seek elsewhere flushed it).
template <size_t kCount>
void File::WriteRecordBytes(const void* record) {
  const uint64_t offset = position_ - buffer_start_;
  if (fd_ >= 0 && buffer_dirty_ && offset + kCount <= run_room_) {
    if (int injected = fault::Check("write", path_)) RunTimeError(injected, "write", path_);
    std::memcpy(buffer_.get() + offset, record, kCount);
    position_ += kCount;
    if (buffer_fill_ < offset + kCount) buffer_fill_ = static_cast<size_t>(offset + kCount);
    if (size_ < position_) size_ = position_;
    return;
  }
  WriteBytes(record, kCount);
}

// A record is its bytes as the disk holds them: copied whole, packed.
template <class Record>
concept DiskRecord = std::is_trivially_copyable_v<Record> && alignof(Record) == 1;

// A file of records of type Record, read from the start or from a record
// sought. A read that finds less than a whole record is error 100. A
// reader shares the file with other readers and keeps writers out, which
// is what the DOS read modes the programs used (deny none, compatibility)
// come to beside writers that deny all.
template <class Record>
class RecordReader : public File {
  static_assert(DiskRecord<Record>, "a record is trivially copyable bytes, aligned at 1");

 public:
  RecordReader() : File(sizeof(Record)) {}
  [[nodiscard]] int TryOpen(std::string_view path, const Retry& retry = kOnce) {
    return TryOpenFile(path, Access::kRead, retry);
  }
  void Open(std::string_view path, const Retry& retry = kOnce) { OpenFile(path, Access::kRead, retry); }
  [[nodiscard]] int TryOpen(Folder& folder, std::string_view name, const Retry& retry = kOnce) {
    return TryOpenFile(folder, name, Access::kRead, retry);
  }
  void Open(Folder& folder, std::string_view name, const Retry& retry = kOnce) {
    OpenFile(folder, name, Access::kRead, retry);
  }
  void Read(Record& record) { ReadRecordBytes<sizeof record>(&record); }
  // The next records as Read gives them, up to `most` of them, without
  // copying them out of the buffer: those it holds whole, at least one
  // (that one in `spare` where the buffer's end cuts it). Valid until the
  // next operation on this file.
  std::span<const Record> ReadInPlace(size_t most, Record& spare) {
    size_t count = 0;
    const unsigned char* records = ReadRecordsInPlace(most, count, &spare);
    return {reinterpret_cast<const Record*>(records), count};
  }
  const Record& ReadInPlace(Record& spare) { return ReadInPlace(1, spare).front(); }
  void Seek(uint64_t record) { SeekRecord(record); }
  // The next `records` records will be read in a run after a Seek.
  void WillRead(uint64_t records) { File::WillRead(records * sizeof(Record)); }
};

// What the writers share: their opening forms. A writer holds its file
// write-only and exclusive (DOS 0x11).
class FileWriter : public File {
 public:
  [[nodiscard]] int TryCreate(std::string_view path, const Retry& retry = kOnce) {
    return TryCreateFile(path, retry);
  }
  void Create(std::string_view path, const Retry& retry = kOnce);  // replaces an old file of the name
  [[nodiscard]] int TryCreate(Folder& folder, std::string_view name, const Retry& retry = kOnce) {
    return TryCreateFile(folder, name, retry);
  }
  void Create(Folder& folder, std::string_view name, const Retry& retry = kOnce);
  [[nodiscard]] int TryCreateNew(std::string_view path) { return TryCreateNewFile(path); }
  // An existing file, at its start.
  [[nodiscard]] int TryOpen(std::string_view path, const Retry& retry = kOnce) {
    return TryOpenFile(path, Access::kWrite, retry);
  }
  void Open(std::string_view path, const Retry& retry = kOnce) { OpenFile(path, Access::kWrite, retry); }
  [[nodiscard]] int TryOpen(Folder& folder, std::string_view name, const Retry& retry = kOnce) {
    return TryOpenFile(folder, name, Access::kWrite, retry);
  }
  // Creates the file where none of the name exists; where one does, also
  // one that another program made meanwhile, opens it instead (to be
  // extended: the caller moves to where the new records go). True when the
  // file is new.
  bool CreateNewOrOpen(std::string_view path, const Retry& retry = kOnce);
  void SeekEnd() { File::SeekEnd(); }
  // Ends the file after its first `records` records; the position is then
  // the file's end.
  void CutTo(uint64_t records);

 protected:
  using File::File;
};

// A file of records of type Record, written in order or in place. A full
// buffer goes to the disk in whole records, so the file never ends inside
// a record, whenever the program stops.
template <class Record>
class RecordWriter : public FileWriter {
  static_assert(DiskRecord<Record>, "a record is trivially copyable bytes, aligned at 1");

 public:
  RecordWriter() : FileWriter(sizeof(Record)) {}
  void Write(const Record& record) { WriteRecordBytes<sizeof record>(&record); }
  void Seek(uint64_t record) { SeekRecord(record); }
  // An existing file, read and write, deny all (DOS 0x12; others see the
  // same lock as for 0x11): one that is extended after a look at its last
  // records, which Read gives back, what is still buffered included.
  void OpenToExtend(std::string_view path, const Retry& retry = kOnce) {
    OpenFile(path, Access::kReadWrite, retry);
  }
  void Read(Record& record) { ReadRecordBytes<sizeof record>(&record); }
  // Before this file's buffered records reach the disk, the bytes of
  // `first` do (a message text before the header that points at it).
  void FlushFirst(File& first) { File::FlushFirst(&first); }
};

// A file of bytes written in runs of any length (a message text).
class ByteWriter : public FileWriter {
 public:
  ByteWriter() : FileWriter(1) {}
  void Write(const void* bytes, size_t count) { WriteBytes(bytes, count); }
};

// 5 when the path names a special file, neither a regular file nor a
// folder (a FIFO, a device, a socket): DOS knows no such entry, and no open
// of this layer reads or writes one. Else 0, a missing file included. Lets
// a program refuse such a source before it touches any target.
int CheckSpecialFile(std::string_view path);

// A DOS text file read line by line. A line ends at CR, CR LF or a lone LF;
// a byte 0x1A ends the file; characters beyond a line's maximum are passed
// over. Opened as a record reader opens its file.
class TextFile : public File {
 public:
  explicit TextFile(size_t buffer_size = 65536);
  [[nodiscard]] int TryOpen(std::string_view path);
  void Open(std::string_view path);
  bool AtEnd();                            // end of file or 0x1A next
  std::string ReadLine(size_t max = 255);  // empty at the end
  // The same into `line`, whose room is kept from line to line.
  void ReadLine(std::string& line, size_t max = 255);

 private:
  int Peek();  // next byte, or -1 at the end of the file
  size_t buffer_size_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0, fill_ = 0;
};

}  // namespace dos
