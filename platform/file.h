// DOS files: record files and text files, with DOS sharing over
// open-file-description locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum class OpenMode {
  kReadShared,      // read only, deny none (DOS 0x40)
  kReadCompat,      // read only, compatibility mode (DOS 0x00)
  kWriteExclusive,  // write only, deny all (DOS 0x11)
  // Read and write, deny all (DOS 0x12): a file that is extended after a
  // look at its last records. Others see the same lock as for 0x11.
  kReadWriteExclusive,
};

// A file of fixed-size records (record size 1 for byte files). Reads and
// writes are buffered. Every operation either succeeds or ends the run with
// the run-time error, except the Try forms, which hand the DOS error back.
class File {
 public:
  explicit File(size_t record_size = 1);
  ~File();  // closes without reporting; call Close() to have errors checked
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int TryOpen(std::string_view path, OpenMode mode);
  int TryCreate(std::string_view path);  // replaces an old file of the name
  // Creates the file only where none of the name exists (in any letter
  // case), never touching one that does: kFileExists then, also when
  // another program made it in the meantime and got to it first.
  int TryCreateNew(std::string_view path);
  void Open(std::string_view path, OpenMode mode);
  void Create(std::string_view path);
  // TryOpen, tried again every `delay_ms` for as long as another
  // program's lock stands in the way, up to `attempts` tries in all (0:
  // without limit); any other failure is handed back at once. After two
  // seconds of waiting one line on stderr names the file waited for.
  int TryOpenWhileLocked(std::string_view path, OpenMode mode, int attempts, unsigned delay_ms);
  // True when the last failed open met another program's lock (error 5),
  // false when it was refused for any other reason.
  bool LockedOut() const { return locked_out_; }

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  // Where the open file lies on Linux, for the operator.
  const std::string& LinuxPath() const { return linux_path_; }
  size_t RecordSize() const { return record_size_; }

  // Whole records: a read that finds fewer bytes is error 100.
  void ReadRecord(void* record);
  void WriteRecord(const void* record);
  template <class Record> void Read(Record& r) { ReadBytes(&r, sizeof r); }
  template <class Record> void Write(const Record& r) { WriteBytes(&r, sizeof r); }

  // Byte runs, whatever the record size.
  void ReadBytes(void* buffer, size_t count);
  size_t ReadAvailable(void* buffer, size_t count);  // 0 at the end
  void WriteBytes(const void* buffer, size_t count);

  void SeekRecord(uint64_t record);
  // Tells how many bytes the reading from here on will take, so that the
  // next fill reads no more than that (a message's blocks after a jump).
  void WillRead(uint64_t bytes);
  void SeekEnd();
  // Ends the file at the current position, dropping what lies behind it.
  void Truncate();
  uint64_t Position() const { return position_; }          // in bytes
  uint64_t Size() const;                                    // in bytes
  bool AtEnd() const { return position_ >= Size(); }

  // Before this file's buffered bytes reach the disk, those of `first` do
  // (a message text before the header that points at it). Once a write of
  // `first` has failed, this file's buffered bytes are dropped, never
  // written. `first` must outlive this file's last flush.
  void FlushFirst(File* first) { flush_first_ = first; }

  void Flush();
  void Close();

  // Flushes every open file, ignoring errors; used on the way out.
  static void FlushAll();

 private:
  int OpenFd(std::string_view path, bool create, OpenMode mode, bool must_be_new = false);
  bool FlushWrites();  // false on a failed write
  bool FlushFullBuffer();  // whole records only; false on a failed write
  bool FlushFirstFile();  // false when `flush_first_` could not write
  void FailWrite();
  void FlushBeforeRead();
  void Fill();

  size_t record_size_;
  int fd_ = -1;
  std::string path_;
  std::string linux_path_;
  bool readable_ = false;
  bool writable_ = false;
  uint64_t position_ = 0;   // logical position in bytes
  uint64_t size_ = 0;       // logical size in bytes
  // One buffer for the object's life, reused by every file it opens and
  // not cleared: only the bytes counted by buffer_fill_ mean anything.
  void EnsureBuffer();
  std::unique_ptr<unsigned char[]> buffer_;
  uint64_t buffer_start_ = 0;  // file offset of buffer_[0]
  size_t buffer_fill_ = 0;     // valid (read) or pending (write) bytes
  size_t fill_size_ = size_t{64} * 1024;  // bytes the next read fill asks for
  uint64_t will_read_ = 0;        // announced by WillRead, for the next fill
  bool buffer_dirty_ = false;
  bool write_failed_ = false;  // a write of this open file failed
  bool locked_out_ = false;
  File* flush_first_ = nullptr;
  File* prev_open_ = nullptr;
  File* next_open_ = nullptr;
};

// 5 when the path names a special file, neither a regular file nor a
// folder (a FIFO, a device, a socket): DOS knows no such entry, and no open
// of this layer reads or writes one. Else 0, a missing file included. Lets
// a program refuse such a source before it touches any target.
int CheckSpecialFile(std::string_view path);

// A DOS text file read line by line. A line ends at CR, CR LF or a lone LF;
// a byte 0x1A ends the file; characters beyond a line's maximum are passed
// over.
class TextFile {
 public:
  explicit TextFile(size_t buffer_size = 65536);
  int TryOpen(std::string_view path);
  void Open(std::string_view path);
  bool AtEnd();                            // end of file or 0x1A next
  std::string ReadLine(size_t max = 255);  // empty at the end
  void Close();
  const std::string& Path() const { return file_.Path(); }

 private:
  int Peek();  // next byte, or -1 at the end of the file
  File file_;
  size_t buffer_size_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0, fill_ = 0;
};

}  // namespace dos
