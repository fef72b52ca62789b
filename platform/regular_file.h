// Inside the platform layer: a regular file opened to be read by a tool
// that does not trust the place it lies in, and closed however the read
// ends.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace dos {

// A file time in nanoseconds since 1970, and back.
int64_t Nanoseconds(const struct timespec& t);
struct timespec Timespec(int64_t ns);

class OpenRegular {
 public:
  // Opened non-blocking, so that the open of a FIFO returns at once and
  // the look at what was opened refuses it; without `follow_link` a link
  // at the last component is refused before anything is opened where it
  // leads. ok() false with the reason in `error`.
  OpenRegular(std::string_view posix_path, bool follow_link, std::string& error);
  ~OpenRegular();
  OpenRegular(const OpenRegular&) = delete;
  OpenRegular& operator=(const OpenRegular&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const RegularFileFacts& facts() const { return facts_; }
  // Every byte from the start, run by run, while `run` says go on; false
  // with the reason on a failed read.
  bool ReadAll(const std::function<bool(std::string_view)>& run, std::string& error);

 private:
  int fd_ = -1;
  RegularFileFacts facts_;
};

}  // namespace dos
