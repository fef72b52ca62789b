/*
 * Tells whether a path stays below a folder and can be reached without a symbolic link. The text
 * tests compare paths as written and so count on the form PlainPath makes. WayTo asks the file
 * system about the components below the root, from the top down, and NotClear turns its verdict
 * into a reason or an empty string.
 */
#include "tools/qlxmigrate/confine.h"

#include <filesystem>
#include <system_error>

#include "platform/durable.h"

namespace qlxmigrate {

std::string PlainPath(const std::string& path) {
  std::error_code ec;
  // The path is made normal by its text alone, and links are not resolved. The normal form of
  // "/a/b/" keeps its last slash, which the loop below drops; "/" itself stays.
  std::string plain = std::filesystem::absolute(path, ec).lexically_normal().string();
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  return plain;
}

bool IsPlainAbsolute(const std::string& path) {
  if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
  // In "/a//b" the second round starts on the second slash and finds an empty part, so the path is
  // refused.
  for (size_t start = 1; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view part = std::string_view(path).substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos)
      return false;
    start = end + 1;
  }
  return true;
}

bool IsBelow(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.size() > 1 && path[0] == '/';
  // The slash after the folder's name must be there: "/srv/qlx2" starts with "/srv/qlx" but is not
  // below it.
  return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

std::string FolderHolding(const std::string& path, const std::vector<std::string>& folders, bool itself_too) {
  for (const std::string& f : folders)
    if (IsBelow(path, f) || (itself_too && path == f)) return f;
  return {};
}

Way WayTo(const std::string& root, const std::string& path, bool folder, std::string& why) {
  using Kind = dos::PathFacts::Kind;
  // The root itself is not looked at. With root "/srv/q" and path "/srv/q/a/b" the loop looks at
  // "/srv/q/a", and the switch below at the whole path.
  for (size_t at = path.find('/', root.size() + 1); at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string on_the_way = path.substr(0, at);
    const Kind kind = dos::LookAt(on_the_way).kind;
    if (kind == Kind::kAbsent) return Way::kClear;
    if (kind == Kind::kFolder) continue;
    why = on_the_way + (kind == Kind::kLink ? " is a symbolic link" : " is no folder");
    return kind == Kind::kLink ? Way::kLink : Way::kBlocked;
  }
  switch (dos::LookAt(path).kind) {
    case Kind::kAbsent:
      return Way::kClear;
    case Kind::kLink:
      why = path + " is a symbolic link";
      return Way::kLink;
    case Kind::kFolder:
      if (folder) return Way::kClear;
      why = path + " is a folder";
      return Way::kBlocked;
    case Kind::kFile:
      if (!folder) return Way::kClear;
      why = path + " is no folder";
      return Way::kBlocked;
    case Kind::kOther:
      break;
  }
  why = path + " is no regular file (a FIFO, a device or a socket)";
  return Way::kBlocked;
}

std::string NotClear(const std::string& root, const std::string& path, bool folder) {
  std::string why;
  return WayTo(root, path, folder, why) == Way::kClear ? std::string() : why;
}

}  // namespace qlxmigrate
