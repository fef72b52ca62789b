// Inside the platform layer: DOS paths resolved onto the Linux file system
// through a listing per directory that is kept for the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace dos::fs {

struct Entry {
  std::string name;   // as the directory holds it
  bool is_dir = false;
};

// The name order: byte order of the names with a-z raised (no copy made).
int CompareUpper(std::string_view a, std::string_view b);

// The entries of one directory in name order. The names stand back to back
// in one text, each entry holding only where its name lies: a directory
// may hold a great many files.
struct DirListing {
  struct Ref {
    uint32_t offset;
    uint16_t length;
    bool is_dir;
  };
  std::string names;
  std::vector<Ref> refs;

  size_t size() const { return refs.size(); }
  std::string_view name(const Ref& r) const { return std::string_view(names.data() + r.offset, r.length); }
  std::string_view name(size_t i) const { return name(refs[i]); }
  bool is_dir(size_t i) const { return refs[i].is_dir; }
};

// The listing of a directory, read once and kept for the run (until
// dropped to keep the cache small). With `check`, the directory is first
// looked at and read again when it changed behind our back; without, a kept
// listing is trusted as it is. Null with the DOS error when the directory
// cannot be listed.
const DirListing* Listing(const std::string& posix_dir, int& error, bool check = true);

// Records an entry that this program created, so later lookups see it.
void Added(const std::string& posix_dir, const std::string& name, bool is_dir);

std::string Upper(std::string_view s);

struct Resolved {
  int error = 0;          // 0, 3 when a directory on the way is missing, 4 out of handles
  std::string dir;        // POSIX directory that holds the last component
  std::string name;       // the entry's name as stored, or as spelled if absent
  bool exists = false;    // the last component names an existing entry
  bool is_dir = false;
  bool has_name = true;   // false for a path that ends in a separator or is a bare root
  // Where a path that does not resolve stops (error 3): `dir` is the
  // deepest folder reached and `missing` the component not found in it
  // (a file, not a folder, of that name when `missing_is_file`); or
  // `unmapped_drive` is the drive letter that no variable maps.
  std::string missing;
  bool missing_is_file = false;
  char unmapped_drive = 0;
  std::string posix() const { return dir == "/" ? "/" + name : dir + "/" + name; }
};

// Resolves every component without regard to case, an exact match winning.
Resolved Resolve(std::string_view dos_path);

// The DOS error for an errno of an open or create.
int OpenError(int err);

// The DOS date-time of a modification time, in local time.
uint32_t DosTime(const struct timespec& mtime);

}  // namespace dos::fs
