// What a named path is, before anything opens it: a FIFO or a device is
// never opened (an open could wait for ever, a read never end), and the
// files that belong together are found beside each other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlxdump {

enum class PathType { kMissing, kRegular, kFolder, kOther };

struct PathState {
  PathType type = PathType::kMissing;
  std::string problem;  // for kMissing and kOther: what to say about it
};

// Links followed: a link to /dev/zero is a device.
PathState StateOf(const std::string& path);

// The entry beside `path` whose name is `upper_name` without regard to case.
std::optional<std::string> FindSibling(const std::string& path, std::string_view upper_name);

}  // namespace qlxdump
