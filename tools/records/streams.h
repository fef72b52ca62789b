// Files read as streams with the C++ standard library: record files one
// record at a time, DOS text files one line at a time. Nothing is held
// whole; "-" is standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace qlx::records {

// Opens a file (or "-") for reading with a large buffer; the size in bytes
// when it is known beforehand (not for standard input).
class InputFile {
 public:
  // False with the reason in `error` when it cannot be read.
  bool Open(const std::string& path, std::string& error);
  std::istream& stream() { return *in_; }
  bool size_known() const { return size_known_; }
  uint64_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::vector<char> buffer_;
  std::unique_ptr<std::ifstream> file_;
  std::istream* in_ = nullptr;
  bool size_known_ = false;
  uint64_t size_ = 0;
};

// A file of fixed-size records. The whole records are read one by one; the
// bytes of a torn last record (a file that is not a whole number of records)
// are counted in extra_bytes(), known at once for a file and at the end for
// standard input.
class RecordStream {
 public:
  explicit RecordStream(size_t record_size) : record_size_(record_size) {}
  bool Open(const std::string& path, std::string& error);
  size_t record_size() const { return record_size_; }
  // Whole records in the file, when the size is known.
  uint64_t whole_records() const { return file_.size() / record_size_; }
  bool size_known() const { return file_.size_known(); }
  uint64_t extra_bytes() const { return extra_; }
  uint64_t bytes() const { return file_.size_known() ? file_.size() : read_bytes_; }
  // Number of the next record, from 0.
  uint64_t index() const { return index_; }

  bool NextBytes(void* record);
  // Passes over the next `count` records: a seek in a file, a read through
  // for standard input.
  void Skip(uint64_t count);
  template <class Record>
  bool Next(Record& r) {
    static_assert(alignof(Record) == 1);
    return sizeof r == record_size_ && NextBytes(&r);
  }

 private:
  size_t record_size_;
  InputFile file_;
  uint64_t index_ = 0;
  uint64_t extra_ = 0;
  uint64_t read_bytes_ = 0;
  bool done_ = false;
};

// A DOS text file line by line: a line ends at CR, CR LF or a lone LF, a
// byte 0x1A ends the file, and only the first `max` characters of a line
// count (the converters read at most 255).
class LineStream {
 public:
  bool Open(const std::string& path, std::string& error);
  // False at the end.
  bool Next(std::string& line, size_t max = 255);
  // Number of the line last read, from 1.
  uint64_t number() const { return number_; }

 private:
  InputFile file_;
  uint64_t number_ = 0;
  bool done_ = false;
};

}  // namespace qlx::records
