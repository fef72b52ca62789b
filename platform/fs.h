// Inside the platform layer: DOS paths resolved onto the Linux file system
// through a listing per directory that is kept for the run.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace dos::fs {

struct Entry {
  std::string name;  // as the directory holds it
  bool is_dir = false;
  bool is_special = false;  // neither a regular file nor a directory
};

// The name order: byte order of the names with a-z raised (no copy made).
int CompareUpper(std::string_view a, std::string_view b);

// The entries of one directory. The names stand back to back in one text,
// each entry holding only where its name lies: a directory may hold a
// great many files. Lookups go through a hash of the upper-cased names, so
// that a lookup costs the same in a folder of 500 files as in one of
// 100,000; the name order is made only for a listing that is walked.
class DirListing {
 public:
  struct Ref {
    uint32_t offset;
    uint16_t length;
    bool is_dir;
    bool is_special;  // a FIFO, a device, a socket (or a link to one)
  };

  void Clear();
  void Add(std::string_view name, bool is_dir, bool is_special = false);  // a name not yet held
  void Shrink();

  size_t size() const { return refs_.size(); }
  // The entries in name order (the order is made on the first walk), each
  // by its place among all (see entry): valid until an entry is added.
  const std::vector<uint32_t>& InOrder() const;
  const Ref& entry(uint32_t index) const { return refs_[index]; }

  // The entry that a name means: an exact match wins, otherwise the first
  // in name order of those equal to it in capitals; null when none is.
  const Ref* Find(std::string_view name) const;
  std::string_view name(const Ref& r) const { return std::string_view(names_.data() + r.offset, r.length); }

 private:
  void Index(uint32_t index) const;
  void Rehash() const;

  std::string names_;
  std::vector<Ref> refs_;                // in the order read or added
  mutable std::vector<uint32_t> order_;  // refs_ in name order, once walked
  mutable std::vector<uint32_t> hash_;   // open addressing: 1 + index into refs_, 0 free
};

// The listing of a directory, read once and kept for the run (until
// dropped to keep the cache small). With `check`, the directory is first
// looked at and read again when it changed behind our back; without, a kept
// listing is trusted as it is. Null with the DOS error when the directory
// cannot be listed.
const DirListing* Listing(const std::string& posix_dir, int& error, bool check = true);

// The descriptor kept open for a listed directory, or -1. It names the
// directory that was listed, wherever it moved since.
int KeptDirectory(const std::string& posix_dir);

// A name that the listing kept for a directory holds, found there alone
// (no look at the directory): the entry's name as the directory holds it
// and the directory's kept descriptor, valid until the next call into this
// layer. False when no listing of the directory is kept, when it is kept
// without a descriptor, or when it lacks the name: then only a lookup by
// path tells what the name means.
struct KeptName {
  std::string_view name;
  int dir_fd = -1;
};
bool FindKeptName(const std::string& posix_dir, std::string_view name, KeptName& found);

// After an open that failed with `err`: when that is "too many open files"
// and kept folders hold descriptors, closes them all and says so, and the
// open is tried once more. Their listings stay; their entries are named by
// whole paths from then on, as those of a folder never kept open are.
bool FreeKeptDescriptors(int err);

// Moves on whenever a directory text resolved before may have come to
// mean another directory: while it stays, Resolve takes a directory text
// to the directory it took it to before.
uint64_t ResolvedDirectoriesEpoch();

// Records an entry that this program created, so later lookups see it.
void Added(const std::string& posix_dir, const std::string& name, bool is_dir);

// Looks at the directory once (reading it again if it changed) and holds
// its listing: until as many Release calls, a name the listing lacks is
// absent without another look, and the listing stays in the cache. 0 or
// the DOS error of a directory that cannot be listed (then nothing is held).
int Hold(const std::string& posix_dir);
void Release(const std::string& posix_dir);

struct Resolved {
  int error = 0;        // 0, 3 when a directory on the way is missing, 4 out of handles
  std::string dir;      // POSIX directory that holds the last component
  std::string name;     // the entry's name as stored, or as spelled if absent
  bool exists = false;  // the last component names an existing entry
  bool is_dir = false;
  bool is_special = false;  // the entry is neither a regular file nor a directory
  bool has_name = true;     // false for a path that ends in a separator or is a bare root
  // The kept descriptor of `dir`, for calls relative to it (name only), or
  // -1 where the directory is not kept open: then posix() is the path.
  int dir_fd = -1;
  // Where a path that does not resolve stops (error 3): `dir` is the
  // deepest folder reached and `missing` the component not found in it
  // (a file, not a folder, of that name when `missing_is_file`); or
  // `unmapped_drive` is the drive letter that no variable maps.
  // `missing_holds_colon`: the component holds a colon, which no DOS name
  // does, so that no DOS path can name it whether or not it is there.
  std::string missing;
  bool missing_is_file = false;
  bool missing_holds_colon = false;
  char unmapped_drive = 0;
  // The entry's identity, where the resolution looked at it by name
  // (ResolveLast::kAsSpelledFirst).
  bool identified = false;
  uint64_t device = 0, inode = 0;
  std::string posix() const { return dir == "/" ? "/" + name : dir + "/" + name; }
};

// How the last component is looked for. kInListing finds it in its
// directory's listing, which is read (and kept) for it. kAsSpelledFirst,
// for a single look at one file, first looks at the name as spelled when
// no listing of its directory is kept: an exact match wins anyway, so a
// directory is then listed only for a name it lacks in that spelling.
enum class ResolveLast { kInListing, kAsSpelledFirst };

// Whether a drive letter is mapped, in the map that resolutions use now.
bool DriveMapped(char letter);

// While one lives, drive letters resolve through `drives` instead of the
// environment, and no directory text is kept for later resolutions.
class DrivesAsked {
 public:
  explicit DrivesAsked(const DriveMap& drives);
  ~DrivesAsked();
  DrivesAsked(const DrivesAsked&) = delete;
  DrivesAsked& operator=(const DrivesAsked&) = delete;

 private:
  const DriveMap* before_;
};

// Resolves every component without regard to case, an exact match winning.
Resolved Resolve(std::string_view dos_path, ResolveLast last = ResolveLast::kInListing);

// The same for a name of its own (no separator, colon, NUL, "." or "..")
// in the directory r.dir that `dir_text` (a text ending in a separator)
// took a path to at the current ResolvedDirectoriesEpoch: what
// Resolve(dir_text + name) gives then, without the text's resolution. The
// other fields of r stay as that resolution left them. False, with the
// text forgotten, when the directory cannot be looked into any more: then
// only Resolve tells what the path means now.
bool ResolveIn(std::string_view dir_text, std::string_view name, Resolved& r);

// The entry of a directory that a name with a colon means (an exact match
// winning, else the first of those equal to it in capitals): such an entry
// is in no listing, as no DOS path can name it, but the operator needs to
// hear that it is there. Looks at the directory afresh, for a message.
std::optional<Entry> FindNamedByNoDosPath(const std::string& posix_dir, std::string_view name);

// The DOS error for an errno of an open or create.
int OpenError(int err);

// The DOS date-time of a modification time, in local time.
uint32_t DosTime(const struct timespec& mtime);

}  // namespace dos::fs
