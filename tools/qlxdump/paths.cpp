/*
 * Tells what a path is from its file status alone, without opening it, and finds a file's
 * companion in the same folder. Both functions answer through their return value: a state with a
 * ready-made phrase for the problem, or an optional path.
 */
#include "tools/qlxdump/paths.h"

#include <filesystem>
#include <system_error>

#include "tools/records/kinds.h"

namespace qlxdump {

namespace fs = std::filesystem;

PathState StateOf(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  switch (status.type()) {
    case fs::file_type::regular:
      return {PathType::kRegular, {}};
    case fs::file_type::directory:
      return {PathType::kFolder, {}};
    case fs::file_type::not_found:
      return {PathType::kMissing, "no such file"};
    case fs::file_type::fifo:
      return {PathType::kOther, "is a FIFO, not a regular file: not read"};
    case fs::file_type::character:
      return {PathType::kOther, "is a character device, not a regular file: not read"};
    case fs::file_type::block:
      return {PathType::kOther, "is a block device, not a regular file: not read"};
    case fs::file_type::socket:
      return {PathType::kOther, "is a socket, not a regular file: not read"};
    // A status that could not be had, such as for links that lead in a circle, counts as missing
    // and carries the system's own message.
    default:
      if (ec) return {PathType::kMissing, ec.message()};
      return {PathType::kOther, "is not a regular file: not read"};
  }
}

// Only the entry's name is put in upper case, so upper_name must already be. The first match in
// directory order wins, and a folder that cannot be opened gives nullopt.
std::optional<std::string> FindSibling(const std::string& path, std::string_view upper_name) {
  const fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  // A bare file name has an empty parent path, which the iterator could not open, so the current
  // folder is read instead.
  for (const auto& entry : fs::directory_iterator(dir.empty() ? "." : dir, ec))
    if (qlx::records::UpperName(entry.path().filename().string()) == upper_name) return entry.path().string();
  return std::nullopt;
}

}  // namespace qlxdump
