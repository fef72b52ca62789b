/*
 * Reads record files and DOS text files front to back through one InputFile, which takes a named
 * file or standard input. Open has to succeed before a read, since the stream pointer is null
 * until then. The size, known for named files only, decides how RecordStream finds its end and
 * skips; LineStream works on the raw stream buffer and needs no size.
 */
#include "tools/records/streams.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace qlx::records {

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

bool InputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  if (path == "-") {
    in_ = &std::cin;
    size_known_ = false;
    return true;
  }
  std::error_code ec;
  namespace fs = std::filesystem;
  fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = "no such file";
    return false;
  }
  if (!fs::is_regular_file(status)) {
    error = "is not a file";
    return false;
  }
  size_ = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  size_known_ = true;
  buffer_.resize(kBufferSize);
  file_ = std::make_unique<std::ifstream>();
  // Set before open: libstdc++ ignores a buffer handed over once the file is open.
  file_->rdbuf()->pubsetbuf(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  file_->open(path, std::ios::binary);
  if (!*file_) {
    error = "cannot be opened";
    return false;
  }
  in_ = file_.get();
  return true;
}

bool RecordStream::Open(const std::string& path, std::string& error) {
  if (!file_.Open(path, error)) return false;
  if (file_.size_known()) extra_ = file_.size() % record_size_;
  return true;
}

bool RecordStream::NextBytes(void* record) {
  if (done_) return false;
  // With 300 bytes and records of 128, whole_records() is 2 and the 44 bytes behind them are never
  // read.
  if (file_.size_known() && index_ >= whole_records()) return done_ = true, false;
  std::istream& in = file_.stream();
  in.read(static_cast<char*>(record), static_cast<std::streamsize>(record_size_));
  auto got = static_cast<uint64_t>(in.gcount());
  read_bytes_ += got;
  if (got < record_size_) {
    if (!file_.size_known()) extra_ = got;
    return done_ = true, false;
  }
  ++index_;
  return true;
}

void RecordStream::Skip(uint64_t count) {
  if (done_ || count == 0) return;
  if (file_.size_known()) {
    // Clamped, so a skip past the end leaves it to the next NextBytes to report the end.
    index_ = std::min(index_ + count, whole_records());
    read_bytes_ = index_ * record_size_;
    file_.stream().seekg(static_cast<std::streamoff>(read_bytes_));
    return;
  }
  std::vector<char> record(record_size_);
  while (count-- > 0 && NextBytes(record.data())) {
  }
}

bool LineStream::Open(const std::string& path, std::string& error) { return file_.Open(path, error); }

bool LineStream::Next(std::string& line, size_t max) {
  line.clear();
  if (done_) return false;
  std::streambuf& in = *file_.stream().rdbuf();
  int c = in.sbumpc();
  if (c == EOF || c == 0x1A) return done_ = true, false;
  for (; c != EOF && c != 0x1A; c = in.sbumpc()) {
    if (c == '\n') break;
    if (c == '\r') {
      if (in.sgetc() == '\n') in.sbumpc();
      break;
    }
    // Surplus characters are still consumed, so the next call starts at the next line.
    if (line.size() < max) line.push_back(static_cast<char>(c));
  }
  // Text before the 0x1A still counts as a line; the following call returns false.
  if (c == 0x1A) done_ = true;
  ++number_;
  return true;
}

}  // namespace qlx::records
