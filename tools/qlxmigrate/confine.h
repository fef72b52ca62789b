// Where a report folder may lead a restore: only to absolute, normal paths
// below the installation's own folders, and never through a link.
#pragma once

#include <string>
#include <vector>

namespace qlxmigrate {

// The path made absolute and normal (see IsPlainAbsolute).
std::string PlainPath(const std::string& path);

// Absolute and normal: no ".", "..", empty component or trailing "/".
bool IsPlainAbsolute(const std::string& path);

// Whether `path` lies below `folder` (the folder itself is not below it).
bool IsBelow(const std::string& path, const std::string& folder);

// The folder of `folders` that `path` lies below (or is, with
// `itself_too`); empty when none.
std::string FolderHolding(const std::string& path, const std::vector<std::string>& folders,
                          bool itself_too = false);

// Whether a file (or, with `folder`, a folder) at `path` below `root` can
// be made, changed or removed without going through a link.
enum class Way {
  kClear,    // every component on the way a folder (or missing), the path none or of its kind
  kBlocked,  // something on the way is no folder, or the path is of another kind: nothing can be made there
  kLink,     // a symbolic link on the way or at the path
};
// The way, and with any but kClear the reason in `why`. A component that
// is missing ends the look, as nothing lies below it.
Way WayTo(const std::string& root, const std::string& path, bool folder, std::string& why);
// The reason why the way is not clear; empty when it is.
std::string NotClear(const std::string& root, const std::string& path, bool folder = false);

}  // namespace qlxmigrate
