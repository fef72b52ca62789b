// A small file that a tool takes whole from a place it does not trust (a
// plan, say): only a regular file, and never more than a bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// The whole file into `bytes`: false with the reason when the path names
// no regular file (a FIFO, a device, a folder: decided before anything is
// read, and a FIFO never waited for) or the file holds more than
// `max_bytes` (no more than that is ever read, also of a file that grows).
bool ReadWholeRegularFile(std::string_view posix_path, uint64_t max_bytes, std::string& bytes,
                          std::string& error);

}  // namespace dos
