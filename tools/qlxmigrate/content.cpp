/*
 * Takes the hash and size of a file's bytes while they are read or copied, so one pass gives both.
 * ContentOf and CopyWithContent feed their runs of bytes to a Hash, and Made joins the result with
 * the file's time. Both build a Content the same way, so the two can be compared with ==.
 */
#include "tools/qlxmigrate/content.h"

#include <cstdio>

// The state lives in the hasher, not on the heap.
#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "platform/durable.h"

namespace qlxmigrate {

namespace {

class Hash {
 public:
  Hash() { XXH3_64bits_reset(&state_); }
  void Add(std::string_view bytes) {
    XXH3_64bits_update(&state_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }
  uint64_t size() const { return size_; }
  std::string Hex() const {
    // Sixteen digits and the ending null. Padding with zeros keeps the length the same for small
    // values.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(XXH3_64bits_digest(&state_)));
    return text;
  }

 private:
  XXH3_state_t state_;
  uint64_t size_ = 0;
};

// The size is that of the bytes hashed.
Content Made(const dos::RegularFileFacts& facts, const Hash& hash) {
  return {hash.size(), facts.mtime_ns, hash.Hex()};
}

}  // namespace

std::optional<Content> ContentOf(const std::string& posix, std::string& error) {
  Hash hash;
  dos::RegularFileFacts facts;
  if (!dos::ReadRegularFileInChunks(
          posix, false, [&](std::string_view run) { hash.Add(run); }, facts, error)) {
    error = posix + ": " + error;
    return std::nullopt;
  }
  return Made(facts, hash);
}

std::optional<Content> CopyWithContent(const std::string& from, const std::string& to, std::string& error) {
  Hash hash;
  dos::RegularFileFacts facts;
  if (!dos::CopyFileOver(
          from, to, [&](std::string_view run) { hash.Add(run); }, facts, error))
    return std::nullopt;
  return Made(facts, hash);
}

}  // namespace qlxmigrate
