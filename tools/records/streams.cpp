#include "tools/records/streams.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace qlx::records {

namespace {

constexpr size_t kBufferSize = 1 << 20;

// The size of a regular file; false with the reason for anything else.
bool RegularFileSize(const std::string& path, uint64_t& size, std::string& error) {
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
  size = fs::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool InputFile::Open(const std::string& path, std::string& error) {
  path_ = path;
  if (path == "-") {
    in_ = &std::cin;
    size_known_ = false;
    return true;
  }
  if (!RegularFileSize(path, size_, error)) return false;
  size_known_ = true;
  buffer_.resize(kBufferSize);
  file_ = std::make_unique<std::ifstream>();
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
    index_ = std::min(index_ + count, whole_records());
    read_bytes_ = index_ * record_size_;
    file_.stream().seekg(static_cast<std::streamoff>(read_bytes_));
    return;
  }
  std::vector<char> record(record_size_);
  while (count-- > 0 && NextBytes(record.data())) {
  }
}

bool SpanReader::Open(const std::string& path, std::string& error) {
  if (!RegularFileSize(path, size_, error)) return false;
  // Unbuffered: a read of many bytes goes straight into buffer_.
  file_.pubsetbuf(nullptr, 0);
  if (file_.open(path, std::ios::in | std::ios::binary) == nullptr) {
    error = "cannot be opened";
    return false;
  }
  buffer_.resize(kMostAtOnce);
  return true;
}

const char* SpanReader::View(uint64_t offset, size_t length) {
  if (length > kMostAtOnce) return nullptr;
  if (offset < start_ || offset + length > start_ + fill_) {
    if (!Fill(offset, length)) return nullptr;
  }
  return buffer_.data() + (offset - start_);
}

// Makes the buffer hold the span, keeping what it holds of the span's
// head; reads on from there in a run twice the last where the span
// follows on, else exactly what the span lacks.
bool SpanReader::Fill(uint64_t offset, size_t length) {
  size_t kept = 0;
  if (offset >= start_ && offset < start_ + fill_) {
    kept = static_cast<size_t>(start_ + fill_ - offset);
    std::memmove(buffer_.data(), buffer_.data() + (offset - start_), kept);
  }
  const uint64_t from = offset + kept;
  const size_t room = buffer_.size() - kept;
  size_t want = length - kept;
  if (from == position_) want = std::max(want, std::min(2 * last_read_, room));
  start_ = offset;
  fill_ = kept;
  if (from != position_ && file_.pubseekpos(static_cast<std::streamoff>(from), std::ios::in) !=
                               std::streampos(static_cast<std::streamoff>(from))) {
    position_ = ~uint64_t{0};
    return false;
  }
  const std::streamsize got = file_.sgetn(buffer_.data() + kept, static_cast<std::streamsize>(want));
  const size_t read = got > 0 ? static_cast<size_t>(got) : 0;
  position_ = from + read;
  last_read_ = read;
  fill_ += read;
  return fill_ >= length;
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
    if (line.size() < max) line.push_back(static_cast<char>(c));
  }
  if (c == 0x1A) done_ = true;
  ++number_;
  return true;
}

}  // namespace qlx::records
