#include "platform/dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <optional>

#include "platform/error.h"
#include "platform/fault.h"
#include "platform/drives.h"
#include "platform/fs.h"
#include "platform/upcase.h"

namespace dos {
namespace {

bool HasWildcards(std::string_view s) {
  for (char c : s)
    if (c == '*' || c == '?') return true;
  return false;
}

// One part (name or extension) against its pattern in capitals: * takes
// the rest of the part, ? one character or none at the part's end.
bool MatchPart(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (i < name.size()) ++i;
      continue;
    }
    if (i >= name.size() || p != UpCase(name[i])) return false;
    ++i;
  }
  return i == name.size();
}

void SplitAtLastDot(std::string_view s, std::string_view& base, std::string_view& ext) {
  size_t dot = s.rfind('.');
  if (dot == std::string_view::npos) {
    base = s;
    ext = {};
  } else {
    base = s.substr(0, dot);
    ext = s.substr(dot + 1);
  }
}

// A name in any case against a pattern in capitals.
bool Matches(std::string_view upper_pattern, std::string_view name) {
  if (upper_pattern == "*.*") return true;
  std::string_view pb, pe, nb, ne;
  SplitAtLastDot(upper_pattern, pb, pe);
  SplitAtLastDot(name, nb, ne);
  return MatchPart(pb, nb) && MatchPart(pe, ne);
}

// The attributes, size and date of the entry `name` from its status into
// rec (not its name); false when the mask keeps it out.
bool DescribeFrom(const struct stat& st, std::string_view name, uint8_t mask, SearchRec& rec) {
  uint8_t attr = 0;
  if (!name.empty() && name[0] == '.') attr |= kHidden;
  if (S_ISDIR(st.st_mode)) attr |= kDirectory;
  else attr |= kArchive;
  if ((st.st_mode & S_IWUSR) == 0) attr |= kReadOnly;
  if ((attr & kHidden) && !(mask & kHidden)) return false;
  if ((attr & kDirectory) && !(mask & kDirectory)) return false;
  rec.attr = attr;
  rec.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  rec.time = fs::DosTime(st.st_mtim);
  return true;
}

// Fills rec from the entry; false when the mask keeps it out.
bool Describe(const std::string& dir, const std::string& name, uint8_t mask, SearchRec& rec) {
  struct stat st;
  // A link that leads nowhere is no file.
  if (int fd = fs::KeptDirectory(dir); fd >= 0) {
    if (fstatat(fd, name.c_str(), &st, 0) != 0) return false;
  } else {
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    if (stat(full.c_str(), &st) != 0) return false;
  }
  if (!DescribeFrom(st, name, mask, rec)) return false;
  rec.name = name;
  return true;
}

}  // namespace

bool NameMatches(std::string_view pattern, std::string_view name) {
  if (name.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos) return false;
  return Matches(UpCase(pattern), name);
}

const SearchRec& DirSearch::Found() const {
  if (!described_) {
    Describe(dir_, found_.name, mask_, found_);
    described_ = true;
  }
  return found_;
}

int DirSearch::First(std::string_view pattern, uint8_t attr_mask) {
  // A DOS search needs no handle; one that fails for want of them would
  // otherwise pass for a folder without the name.
  int error = Start(pattern, attr_mask);
  if (error == kTooManyOpenFiles) RunTimeError(error, "search", pattern);
  return error;
}

int DirSearch::Start(std::string_view pattern, uint8_t attr_mask) {
  described_ = true;
  names_.clear();
  next_ = 0;
  mask_ = attr_mask;
  if (int injected = fault::Check("search", pattern)) return injected;
  fs::Resolved r = fs::Resolve(pattern);
  if (r.error != 0) return r.error;
  if (!r.has_name) return kPathNotFound;
  dir_ = r.dir;
  std::string last = r.name;
  if (!HasWildcards(last)) {
    if (!r.exists) return kFileNotFound;
    found_special_ = r.is_special;
    // A mask that lets every kind of entry through needs no look at the
    // entry to answer; its size and date are read only when asked for.
    if ((mask_ & (kHidden | kDirectory)) == (kHidden | kDirectory)) {
      found_ = SearchRec{r.name};
      described_ = false;
      return 0;
    }
    return Describe(dir_, r.name, mask_, found_) ? 0 : kFileNotFound;
  }
  int error = 0;
  const fs::DirListing* list = fs::Listing(dir_, error);
  if (list == nullptr) return error;
  std::string upper_pattern = UpCase(last);
  for (uint32_t index : list->InOrder()) {
    const fs::DirListing::Ref& entry = list->entry(index);
    const std::string_view name = list->name(entry);
    if (Matches(upper_pattern, name))
      names_.push_back(Candidate{std::string(name), entry.is_dir, entry.is_special});
  }
  return Advance();
}

int DirSearch::Next() {
  if (int injected = fault::Check("search", dir_)) return injected;
  return Advance();
}

// The listing tells what the mask needs (a directory, a hidden name), so
// an entry is looked at only when its size, date or attributes are asked
// for.
int DirSearch::Advance() {
  while (next_ < names_.size()) {
    Candidate& c = names_[next_++];
    if (c.name[0] == '.' && !(mask_ & kHidden)) continue;
    if (c.is_dir && !(mask_ & kDirectory)) continue;
    found_ = SearchRec{std::move(c.name)};
    found_special_ = c.is_special;
    described_ = false;
    return 0;
  }
  return kNoMoreFiles;
}

FolderLook::FolderLook(std::string_view folder) {
  std::string posix;
  if (ResolvePath(folder, posix) == 0 && fs::Hold(posix) == 0) held_ = std::move(posix);
}

FolderLook::FolderLook(std::string_view folder, std::string_view name) {
  std::string posix;
  if (ResolvePath(folder, posix) != 0) return;
  fs::KeptName known;
  if (!fs::FindKeptName(posix, name, known) && fs::Hold(posix) == 0) held_ = std::move(posix);
}

FolderLook::~FolderLook() {
  if (!held_.empty()) fs::Release(held_);
}

bool FolderLook::MayHold(std::string_view name) const {
  if (held_.empty()) return true;
  int error = 0;
  const fs::DirListing* list = fs::Listing(held_, error, false);  // kept while held: no look
  return list == nullptr || list->Find(name) != nullptr;
}

int TryMakeDirectory(std::string_view path) {
  if (int injected = fault::Check("mkdir", path)) return injected;
  fs::Resolved r = fs::Resolve(path);
  if (r.error != 0) return r.error;
  if (!r.has_name || r.exists) return kAccessDenied;
  std::string posix = r.posix();
  if (mkdir(posix.c_str(), 0777) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return kPathNotFound;
    return kAccessDenied;
  }
  fs::Added(r.dir, r.name, true);
  return 0;
}

void MakeDirectory(std::string_view path) {
  if (int error = TryMakeDirectory(path)) RunTimeError(error, "mkdir", path);
}

int ResolvePath(std::string_view path, std::string& posix) {
  fs::Resolved r = fs::Resolve(path);
  if (r.error != 0) return r.error;
  posix = r.has_name ? r.posix() : r.dir;
  return 0;
}

int ResolvePath(std::string_view path, std::string& posix, const DriveMap& drives) {
  fs::DrivesAsked asked(drives);
  return ResolvePath(path, posix);
}

bool IdentifyFile(std::string_view path, FileId& id) {
  // One file's identity lists no folder for it.
  fs::Resolved r = fs::Resolve(path, fs::ResolveLast::kAsSpelledFirst);
  // A name the folder does not hold needs no look at the disk.
  if (r.error != 0 || (r.has_name && !r.exists)) return false;
  if (r.identified) {
    id = FileId{r.device, r.inode};
    return true;
  }
  struct stat st;
  int found = r.has_name && r.dir_fd >= 0 ? fstatat(r.dir_fd, r.name.c_str(), &st, 0)
                                          : stat((r.has_name ? r.posix() : r.dir).c_str(), &st);
  if (found != 0) return false;
  id = FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  return true;
}

namespace {

// The first drive letter after C: (the old board's own) that is not
// mapped yet: the one to offer for a folder that only a drive can reach.
char FreeDriveLetter() {
  for (char letter = 'D'; letter <= 'Z'; ++letter)
    if (!fs::DriveMapped(letter)) return letter;
  return 'D';
}

// Where a path stops at a name that holds ':': no DOS name does, so the
// entry is out of every DOS path's reach even where it exists.
std::string NoDosNameText(const std::string& posix, bool is_dir) {
  std::string text = posix + " has ':' in its name, which no DOS path can spell; ";
  if (!is_dir) return text + "rename it";
  const char letter = FreeDriveLetter();
  return text + "map a drive letter to it: " + DriveVariable(letter) + "=" + posix + " makes it " + letter + ":\\";
}

}  // namespace

LinuxPath LocateOnLinux(std::string_view path, PathUse use) {
  fs::Resolved r = fs::Resolve(path);
  LinuxPath where;
  if (r.error != 0 && r.missing_holds_colon)
    if (std::optional<fs::Entry> entry = fs::FindNamedByNoDosPath(r.dir, r.missing)) {
      where.state = PathState::kNoDosName;
      where.text = NoDosNameText(r.dir == "/" ? "/" + entry->name : r.dir + "/" + entry->name, entry->is_dir);
      return where;
    }
  if (r.unmapped_drive != 0) {
    where.state = PathState::kDriveUnmapped;
    std::string letter(1, r.unmapped_drive);
    where.text = "drive " + letter + ": is not mapped: set QLX_DRIVE_" + letter;
    return where;
  }
  if (r.error != 0) {
    where.state = PathState::kFolderMissing;
    if (r.missing.empty() && r.error == kTooManyOpenFiles)
      where.text = r.dir + ": cannot be read: too many open files";
    else if (r.missing.empty()) where.text = r.dir + ": cannot be read";
    else if (r.missing_is_file) where.text = r.dir + ": " + r.missing + " is not a folder";
    else where.text = r.dir + ": no " + r.missing;
    return where;
  }
  where.state = r.exists ? PathState::kExists : PathState::kAbsent;
  if (!r.exists && use == PathUse::kExisting) {
    where.text = r.dir + ": no " + r.name;
    return where;
  }
  where.text = r.has_name ? r.posix() : r.dir;
  // "/srv/bbs/" names what "/srv/bbs" does: no need to say it again.
  std::string_view spelled = path;
  while (spelled.size() > 1 && spelled.back() == '/') spelled.remove_suffix(1);
  where.same_as_spelled = where.text == spelled;
  return where;
}

LinuxPath LocateOnLinux(std::string_view path, const DriveMap& drives, PathUse use) {
  fs::DrivesAsked asked(drives);
  return LocateOnLinux(path, use);
}

std::string WithLinuxPath(std::string_view path, const DriveMap& drives, PathUse use) {
  fs::DrivesAsked asked(drives);
  return WithLinuxPath(path, use);
}

std::string WithLinuxPath(std::string_view path, PathUse use) {
  LinuxPath where = LocateOnLinux(path, use);
  std::string text(path);
  if (!where.same_as_spelled) text += " (" + where.text + ")";
  return text;
}

bool SameFile(std::string_view a, std::string_view b) {
  FileId ia, ib;
  return IdentifyFile(a, ia) && IdentifyFile(b, ib) && ia == ib;
}

FolderSearch::FolderSearch(std::string_view folder) : text_(folder) {}

int FolderSearch::First(std::string_view name, uint8_t attr_mask) {
  // Only wildcards keep a name of the folder's own that its listing holds
  // from meaning that entry alone.
  if (text_.Owns(name) && !HasWildcards(name))
    if (const std::string* dir = text_.Known()) {
      fs::KeptName kept;
      if (fs::FindKeptName(*dir, name, kept)) return FirstKept(*dir, name, kept, attr_mask);
    }
  // Anything else as the search by path does it, which also learns (again)
  // the directory that the folder's text means.
  search_.dir_.clear();
  from_search_ = true;
  const int error = search_.First(text_.PathOf(name), attr_mask);
  text_.Learn(name, search_.dir_);
  return error;
}

// As DirSearch::Start answers for a name its folder holds.
int FolderSearch::FirstKept(const std::string& dir, std::string_view name, const fs::KeptName& kept,
                            uint8_t attr_mask) {
  if constexpr (fault::kEnabled) {
    if (int injected = fault::Check("search", text_.PathOf(name))) return injected;
  }
  from_search_ = false;
  found_dir_ = &dir;
  mask_ = attr_mask;
  found_.name.assign(kept.name);
  if ((mask_ & (kHidden | kDirectory)) == (kHidden | kDirectory)) {
    found_.attr = 0;
    found_.size = found_.time = 0;
    described_ = false;
    return 0;
  }
  described_ = true;
  struct stat st;
  // A link that leads nowhere is no file.
  if (fstatat(kept.dir_fd, found_.name.c_str(), &st, 0) != 0) return kFileNotFound;
  return DescribeFrom(st, found_.name, mask_, found_) ? 0 : kFileNotFound;
}

const SearchRec& FolderSearch::Found() const {
  if (from_search_) return search_.Found();
  if (!described_) {
    Describe(*found_dir_, found_.name, mask_, found_);
    described_ = true;
  }
  return found_;
}

}  // namespace dos
