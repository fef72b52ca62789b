// Files a tool keeps whole across a crash or a kill at any moment, and the
// times of the files and folders it puts back. No call here follows a
// symbolic link at the path it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace dos {

// Replaces the file with the bytes so that it holds either its old bytes
// or all of the new, whenever the program stops: a new file beside it
// ("<name>.new"), written and synced, renamed over it, and the folder
// synced. False with the reason.
bool WriteFileAtomically(const std::string& posix_path, std::string_view bytes, std::string& error);

// Copies the regular file `from` (never read through a link) over `to` in
// the same way, with from's permissions and modification time, but
// without syncing (a caller that copies many syncs once): into
// "<to>.qlxmigrate-new" beside it, renamed over `to`, so that a link at
// `to` is replaced, never written through. `seen` gets every byte copied;
// `facts` is from's as it was read.
bool CopyFileOver(const std::string& from, const std::string& to,
                  const std::function<void(std::string_view)>& seen, RegularFileFacts& facts,
                  std::string& error);

// Writes the file or folder back to its disk (fsync); false with the
// reason.
bool SyncPath(const std::string& posix_path, std::string& error);

// What a path names itself, a link not followed.
struct PathFacts {
  enum class Kind { kAbsent, kFile, kFolder, kLink, kOther };
  Kind kind = Kind::kAbsent;
  uint64_t size = 0;
  int64_t mtime_ns = 0;  // since 1970, UTC
};
// kAbsent also when the path cannot be looked at (`error` then says why).
PathFacts LookAt(const std::string& posix_path, std::string* error = nullptr);

// Sets the modification time of the file or folder itself (a link's own,
// never where it leads); false with the reason.
bool SetModificationTime(const std::string& posix_path, int64_t mtime_ns, std::string& error);

}  // namespace dos
