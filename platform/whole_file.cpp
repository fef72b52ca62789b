/*
 * Reads a regular file through OpenRegular, either gathered whole under a byte bound or handed on
 * in runs without one.
 */
#include "platform/whole_file.h"

#include "platform/regular_file.h"

namespace dos {

bool ReadWholeRegularFile(std::string_view posix_path, uint64_t max_bytes, std::string& bytes,
                          std::string& error) {
  bytes.clear();
  OpenRegular file(posix_path, true, error);
  if (!file.ok()) return false;
  const auto too_large = [&] {
    error = "is larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  };
  if (file.facts().size > max_bytes) return too_large();
  bool within = true;
  const bool read = file.ReadAll(
      [&](std::string_view run) {
        // The file may have grown since its size was taken, so the sum is checked before each
        // append: with a bound of 10 and 8 bytes held, a run of 3 ends the reading and bytes keeps
        // its 8.
        if (bytes.size() + run.size() > max_bytes) within = false;
        if (within) bytes.append(run);
        return within;
      },
      error);
  // Asked before read, since ReadAll returns true after such a stop.
  if (!within) return too_large();
  return read;
}

bool ReadRegularFileInChunks(std::string_view posix_path, bool follow_link,
                             const std::function<void(std::string_view)>& chunk, RegularFileFacts& facts,
                             std::string& error) {
  OpenRegular file(posix_path, follow_link, error);
  if (!file.ok()) return false;
  facts = file.facts();
  return file.ReadAll(
      [&](std::string_view run) {
        chunk(run);
        return true;
      },
      error);
}

}  // namespace dos
