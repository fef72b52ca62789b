// A file that a tool takes from a place it does not trust (a plan, a
// report folder, a file of the installation it hashes): only a regular
// file, and never more than a bound.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

// The whole file into `bytes`: false with the reason when the path names
// no regular file (a FIFO, a device, a folder: decided before anything is
// read, and a FIFO never waited for) or the file holds more than
// `max_bytes` (no more than that is ever read, also of a file that grows).
bool ReadWholeRegularFile(std::string_view posix_path, uint64_t max_bytes, std::string& bytes,
                          std::string& error);

// What the open file was when it was read: its size and its modification
// time in nanoseconds since 1970 (UTC).
struct RegularFileFacts {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
};

// The file's bytes handed to `chunk` in runs, as ReadWholeRegularFile
// refuses them and without a bound; with `follow_link` false a symbolic
// link at the last component is refused too (nothing is read where it
// leads). `facts` is the file's as opened.
bool ReadRegularFileInChunks(std::string_view posix_path, bool follow_link,
                             const std::function<void(std::string_view)>& chunk, RegularFileFacts& facts,
                             std::string& error);

}  // namespace dos
