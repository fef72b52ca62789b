// What a file of the installation holds, as a run's journal records it:
// its size, its time and a hash of its bytes (XXH3, 64 bits), so that a
// restore can tell whether a file is still as the run left it and whether
// what it put back is what the run backed up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qlxmigrate {

struct Content {
  uint64_t size = 0;
  int64_t mtime_ns = 0;  // since 1970, UTC
  std::string xxh3;      // 16 hex digits
  bool operator==(const Content&) const = default;
};

// The content of a regular file, never read through a link: nullopt with
// the reason when it cannot be read as one.
std::optional<Content> ContentOf(const std::string& posix, std::string& error);

// Copies a regular file (not through a link) over `to`, with its time, and
// hands back the content copied: nullopt with the reason. Not synced.
std::optional<Content> CopyWithContent(const std::string& from, const std::string& to, std::string& error);

}  // namespace qlxmigrate
