// What the fuzz targets share: a scratch directory for the readers that
// work on files, and the fixed-size source records cut from the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "common/config.h"

namespace fuzz {

// A directory for the whole fuzzing process, removed at its end. Short, so
// that its paths fit the 60-character directory fields.
inline std::string ScratchDir() {
  // A plain array, still there when the exit handler runs.
  static char name[] = "/tmp/qlxfuzz-XXXXXX";
  static const bool made = [] {
    if (mkdtemp(name) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(name, ignored);
    });
    return true;
  }();
  (void)made;
  return name;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets a directory field (a counted text of 60) of the configuration in
// memory, as CONFIG.QLX would give it.
inline void SetConfigDirectory(unsigned char* config, size_t offset, const std::string& directory) {
  if (directory.size() > qlx::config_offset::kDirectoryMax) std::abort();
  config[offset] = static_cast<unsigned char>(directory.size());
  std::memcpy(config + offset + 1, directory.data(), directory.size());
}
inline constexpr size_t kMessagePathField = qlx::config_offset::kMessagePath;
inline constexpr size_t kFileBasePathField = qlx::config_offset::kFileBasePath;

// A finding: libFuzzer reports the abort with the input that caused it.
#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// Calls f(record) for each record of the input, the last one filled with
// zero bytes where the input ends inside it; an empty input gives one
// record of zeros. Records go one after another through one buffer, as a
// converter's loop reads them.
template <class Record, class F>
void ForEachRecord(const uint8_t* data, size_t size, F&& f) {
  size_t offset = 0;
  do {
    unsigned char bytes[sizeof(Record)] = {};
    size_t n = size - offset < sizeof(Record) ? size - offset : sizeof(Record);
    if (n) std::memcpy(bytes, data + offset, n);
    offset += n;
    Record record;
    std::memcpy(&record, bytes, sizeof record);
    f(record);
  } while (offset < size);
}

// A counted text never announces more characters than its field holds.
template <class Text>
bool Sound(const Text& text, size_t capacity) {
  return text.length <= capacity && text.str().size() == text.length;
}

}  // namespace fuzz
