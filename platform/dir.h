// DOS directory services over the Linux file system.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"
#include "platform/folder_text.h"

namespace dos {

enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystemFile = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
  kAnyFile = 0x3F,
};

struct SearchRec {
  std::string name;  // as the directory holds it
  uint8_t attr = 0;
  uint32_t size = 0;
  uint32_t time = 0;  // DOS date-time: time word low, date word high
};

// Whether a name matches the last component of a search pattern, without
// regard to case; a name no DOS folder can hold (with a separator, a colon
// or a NUL) matches nothing.
bool NameMatches(std::string_view pattern, std::string_view name);

// A find-first / find-next search. The last component of the pattern may
// hold * and ?; entries come back in name order (upper-cased, byte order).
class DirSearch {
 public:
  // 0 when an entry was found, else 2 (no such name), 3 (path not found)
  // or 18 (no entry matches the wildcards). A folder that cannot be read
  // for want of file handles ends the run with error 4.
  int First(std::string_view pattern, uint8_t attr_mask);
  int Next();  // 0 or 18
  const SearchRec& Found() const;
  // The found entry's name alone: its size, date and attributes are read
  // only by Found().
  const std::string& FoundName() const { return found_.name; }
  // Whether the found entry is a special file (a FIFO, a device, a socket)
  // as the folder's listing tells, which CheckSpecialFile of its path
  // finds in the same listing.
  bool FoundIsSpecial() const { return found_special_; }

 private:
  int Start(std::string_view pattern, uint8_t attr_mask);
  int Advance();
  std::string dir_;
  struct Candidate {
    std::string name;
    bool is_dir;
    bool is_special;
  };
  std::vector<Candidate> names_;
  size_t next_ = 0;
  uint8_t mask_ = 0;
  mutable SearchRec found_;
  mutable bool described_ = true;
  bool found_special_ = false;
  friend class FolderSearch;
};

// One look at a folder for a stretch of work that needs its names as they
// stand at one moment (a check of many names against it, or a run of files
// created in it): while the look lasts, a name that the folder did not hold
// at the look, nor got from this program since, is absent without the
// folder being looked at again. So a folder is looked at once for the
// stretch, not once a name; another program's new name in it is seen at
// the first look after the stretch, unless this program made a file there
// after it (the stretch's end takes the folder's time after our own
// creations). A folder that cannot be listed is not held: its names are
// looked for as always.
class FolderLook {
 public:
  explicit FolderLook(std::string_view folder);
  // For a stretch that opens or makes the file `name` there: a folder whose
  // kept listing holds the name already (the run found or made it) is
  // neither looked at nor held, as the name needs no look.
  FolderLook(std::string_view folder, std::string_view name);
  ~FolderLook();
  // Whether the folder holds an entry of the name, in any letter case, as
  // the look found it (with what this program made there since), without
  // a path to resolve; true for a folder not held, of which nothing is
  // known.
  bool MayHold(std::string_view name) const;
  FolderLook(const FolderLook&) = delete;
  FolderLook& operator=(const FolderLook&) = delete;

 private:
  std::string held_;  // the POSIX folder held, empty when none is
};

// Creates a directory under the name as spelled; 0 or the DOS error.
[[nodiscard]] int TryMakeDirectory(std::string_view path);
// The same, ending the run with the run-time error on failure.
void MakeDirectory(std::string_view path);

// The POSIX path that a DOS path names, resolved as an open would; 0 or the
// DOS error. For a missing last component the spelled name is used.
int ResolvePath(std::string_view path, std::string& posix);
// The same with the drive letters of another installation.
int ResolvePath(std::string_view path, std::string& posix, const DriveMap& drives);

// What a path names on disk: one value for every spelling, hard link and
// symbolic link of one file.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  auto operator<=>(const FileId&) const = default;
};

// The identity of the existing file or directory that a DOS path names
// (links followed); false when the path names nothing.
bool IdentifyFile(std::string_view path, FileId& id);

// Where a DOS path leads on Linux, for the messages to the system operator.
enum class PathState {
  kExists,         // names an existing file or folder
  kAbsent,         // its folder exists, the last component does not
  kFolderMissing,  // a folder on the way is missing or is a file
  kDriveUnmapped,  // its drive letter is not mapped
  kNoDosName,      // a folder on the way, or the entry, has a name with ':' that no DOS path can spell
};
// What the path is wanted for: an entry that should be there, or one that
// is about to be made.
enum class PathUse { kExisting, kNew };
struct LinuxPath {
  PathState state = PathState::kExists;
  // The Linux path it names (for a new entry the last component as
  // spelled when absent), or where it stops: "<deepest folder>: no
  // <component>" (also for an absent entry that should be there),
  // "<folder>: <component> is not a folder", "drive C: is not mapped:
  // set QLX_DRIVE_C", or for an entry whose name holds ':' "<its Linux
  // path> has ':' in its name, which no DOS path can spell; map a drive
  // letter to it: QLX_DRIVE_D=<its Linux path> makes it D:\" (a file:
  // "; rename it").
  std::string text;
  bool same_as_spelled = false;  // text is the path as given
};
// Looks, without counting as a file operation of the run.
LinuxPath LocateOnLinux(std::string_view path, PathUse use = PathUse::kExisting);
LinuxPath LocateOnLinux(std::string_view path, const DriveMap& drives, PathUse use = PathUse::kExisting);

// The path as given, followed by " (<LocateOnLinux's text>)" unless that is
// the path as given.
std::string WithLinuxPath(std::string_view path, PathUse use = PathUse::kExisting);
std::string WithLinuxPath(std::string_view path, const DriveMap& drives, PathUse use = PathUse::kExisting);

// True when both paths name one existing file or directory (any spelling,
// links followed).
bool SameFile(std::string_view a, std::string_view b);

namespace fs {
struct KeptName;
}

// The names of one folder looked up one after another, as a file list's
// files are. First(name, mask) answers as DirSearch::First(folder + name,
// mask) does, name for name, and so does Found(). A name without wildcards
// that the folder's kept listing holds is found in the listing and looked
// at relative to the kept folder: neither its path text is made nor the
// folder's text resolved again. Any other name (and the first) is searched
// for by its path, which looks at the folder as such a search does.
class FolderSearch {
 public:
  // `folder` as the path's text before the name: a directory text ending
  // in a separator (any other text is only ever searched by path).
  explicit FolderSearch(std::string_view folder);
  int First(std::string_view name, uint8_t attr_mask);
  const SearchRec& Found() const;

 private:
  int FirstKept(const std::string& dir, std::string_view name, const fs::KeptName& kept, uint8_t attr_mask);
  FolderText text_;
  DirSearch search_;
  const std::string* found_dir_ = nullptr;  // the directory of a name found in its listing
  bool from_search_ = true;                 // the last answer is search_'s
  uint8_t mask_ = 0;
  mutable SearchRec found_;
  mutable bool described_ = true;
};

}  // namespace dos
