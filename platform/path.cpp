#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "platform/error.h"
#include "platform/regular_file.h"
#include "platform/system.h"
#include "platform/upcase.h"

namespace dos::fs {
namespace {

// A directory descriptor closed with its owner.
class KeptFd {
 public:
  KeptFd() = default;
  explicit KeptFd(int fd) : fd_(fd) {}
  KeptFd(KeptFd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  KeptFd& operator=(KeptFd&& o) noexcept {
    if (this != &o) {
      if (fd_ >= 0) close(fd_);
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  ~KeptFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

struct CachedListing {
  DirListing entries;
  // The listed directory, kept open so that its entries are opened and
  // looked at by name alone, without a walk of the whole path each time.
  KeptFd fd;
  struct timespec mtime {};
  ino_t inode = 0;
  // The directory changed so shortly before it was read that a change in
  // the same tick of the file system's clock would not move its time.
  bool racy = false;
  uint64_t last_use = 0;
  // Held by FolderLook: a name the listing lacks counts as absent without
  // a look at the directory, and what we add does not move `mtime` on.
  int holds = 0;
  // This program added names while the listing was held.
  bool added_while_held = false;
};

// File times advance in ticks of the kernel's coarse clock (a few ms).
constexpr int64_t kTimeTickNs = 20'000'000;

bool RacyAgainstNow(const struct timespec& mtime) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return Nanoseconds(mtime) + kTimeTickNs >= Nanoseconds(now);
}

std::unordered_map<std::string, CachedListing>& Cache() {
  static std::unordered_map<std::string, CachedListing> cache;
  return cache;
}

uint64_t use_clock = 0;

// The two listings last looked up: a run asks for the same folder file
// after file, or for two in turn (its sources' and its targets'), and a
// path compares for less than it hashes. Dropped with any listing the
// cache drops.
std::pair<const std::string, CachedListing>* last_kept[2] = {};

std::pair<const std::string, CachedListing>* FindKept(const std::string& dir) {
  if (last_kept[0] != nullptr && last_kept[0]->first == dir) return last_kept[0];
  if (last_kept[1] != nullptr && last_kept[1]->first == dir) {
    std::swap(last_kept[0], last_kept[1]);
    return last_kept[0];
  }
  auto it = Cache().find(dir);
  if (it == Cache().end()) return nullptr;
  last_kept[1] = last_kept[0];
  return last_kept[0] = &*it;
}

// Listings of directories no longer looked into are dropped, the least
// recently used first, once the cache holds more entries than this or
// than twice its largest listing (so that a run over many directories
// keeps its memory, and one over a huge directory never reads it twice
// for the sake of a small one).
constexpr size_t kCachedEntries = 16384;
// Each kept listing holds its directory open: a bound on the descriptors
// the cache takes from the program's own.
constexpr size_t kCachedListings = 32;

void Trim(const std::string& keep) {
  auto& cache = Cache();
  size_t total = 0, largest = 0;
  for (const auto& [dir, listing] : cache) {
    total += listing.entries.size();
    largest = std::max(largest, listing.entries.size());
  }
  const size_t budget = std::max(kCachedEntries, 2 * largest);
  while (total > budget || cache.size() > kCachedListings) {
    auto oldest = cache.end();
    for (auto it = cache.begin(); it != cache.end(); ++it)
      if (it->first != keep && it->second.holds == 0 &&
          (oldest == cache.end() || it->second.last_use < oldest->second.last_use))
        oldest = it;
    if (oldest == cache.end()) return;
    total -= oldest->second.entries.size();
    last_kept[0] = last_kept[1] = nullptr;
    cache.erase(oldest);
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string Parent(const std::string& dir) {
  size_t slash = dir.find_last_of('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

// The name order of two entries of one listing; names equal in capitals
// stand in byte order.
struct Before {
  const DirListing& list;
  bool operator()(const DirListing::Ref& a, const DirListing::Ref& b) const {
    std::string_view x = list.name(a), y = list.name(b);
    int c = CompareUpper(x, y);
    return c != 0 ? c < 0 : x < y;
  }
};

unsigned char UpperByte(char c) { return static_cast<unsigned char>(UpCase(c)); }

// FNV-1a of the upper-cased name: equal in capitals, equal in hash.
uint32_t HashUpper(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ UpperByte(c)) * 16777619u;
  return h;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The DOS error of a directory that cannot be opened or read.
int DirectoryError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

// A DOS directory entry never holds a separator, a colon or a NUL: a
// Linux entry whose name does is not part of the DOS view of its folder,
// so that no name a search finds can lead a path out of that folder.
bool DosVisible(std::string_view name) {
  if (name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
  return true;
}

// What a link or an entry of unknown kind is. False for a link that leads
// nowhere (or round in a loop): such a link is no file.
bool Followed(int dir_fd, const char* name, bool& is_dir, bool& is_special) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, 0) == 0) {
    is_dir = S_ISDIR(st.st_mode);
    is_special = !is_dir && !S_ISREG(st.st_mode);
    return true;
  }
  // A link we may not follow for want of permission may well lead somewhere.
  is_dir = is_special = false;
  return errno != ENOENT && errno != ELOOP && errno != ENOTDIR;
}

}  // namespace

bool FreeKeptDescriptors(int err) {
  if (err != EMFILE && err != ENFILE) return false;
  bool freed = false;
  for (auto& [dir, listing] : Cache()) {
    if (listing.fd.get() < 0) continue;
    listing.fd = KeptFd();
    freed = true;
  }
  return freed;
}

namespace {

// Lists the directory and keeps it open in `fd` (not kept when no
// descriptor is left for it: then its entries are named by whole paths).
int ReadDirectory(const std::string& dir, DirListing& out, KeptFd& fd) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr && FreeKeptDescriptors(errno)) d = opendir(dir.c_str());
  if (d == nullptr) return DirectoryError(errno);
  out.Clear();
  for (;;) {
    errno = 0;
    struct dirent* e = readdir(d);
    if (e == nullptr) break;
    std::string_view name = e->d_name;
    if (!DosVisible(name)) continue;
    bool is_dir = e->d_type == DT_DIR;
    bool is_special =
        e->d_type == DT_FIFO || e->d_type == DT_CHR || e->d_type == DT_BLK || e->d_type == DT_SOCK;
    if ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) &&
        !Followed(dirfd(d), e->d_name, is_dir, is_special))
      continue;
    out.Add(name, is_dir, is_special);
  }
  int read_error = errno;
  if (read_error == 0) fd = KeptFd(fcntl(dirfd(d), F_DUPFD_CLOEXEC, 0));
  closedir(d);
  if (read_error != 0) return DirectoryError(read_error);
  out.Shrink();
  return 0;
}

}  // namespace

int CompareUpper(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(UpCase(a[i])), y = static_cast<unsigned char>(UpCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void DirListing::Clear() {
  names_.clear();
  refs_.clear();
  order_.clear();
  hash_.clear();
}

void DirListing::Add(std::string_view name, bool is_dir, bool is_special) {
  Ref r{static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(name.size()), is_dir, is_special};
  names_.append(name);
  refs_.push_back(r);
  const uint32_t index = static_cast<uint32_t>(refs_.size() - 1);
  if (!order_.empty() && order_.size() + 1 == refs_.size()) {
    // A listing walked before keeps its order: the new entry in its place.
    auto before = [&](uint32_t a, uint32_t b) { return Before{*this}(refs_[a], refs_[b]); };
    order_.insert(std::upper_bound(order_.begin(), order_.end(), index, before), index);
  }
  Index(index);
}

void DirListing::Shrink() {
  refs_.shrink_to_fit();
  names_.shrink_to_fit();
}

namespace {

// A name's first eight capitals as a number that orders as they do (a
// shorter name before a longer one it begins: no name holds a NUL).
uint64_t OrderKey(std::string_view name) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < name.size() ? UpperByte(name[i]) : 0);
  return key;
}

}  // namespace

const std::vector<uint32_t>& DirListing::InOrder() const {
  if (order_.size() != refs_.size()) {
    // The keys decide most comparisons without a look at the names.
    std::vector<uint64_t> keys(refs_.size());
    for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = OrderKey(name(refs_[i]));
    order_.resize(refs_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
      return keys[a] != keys[b] ? keys[a] < keys[b] : Before{*this}(refs_[a], refs_[b]);
    });
  }
  return order_;
}

void DirListing::Index(uint32_t index) const {
  if (hash_.empty()) return;  // made on the first lookup
  if (2 * refs_.size() > hash_.size()) {
    Rehash();
    return;
  }
  size_t mask = hash_.size() - 1;
  size_t i = HashUpper(name(refs_[index])) & mask;
  while (hash_[i] != 0) i = (i + 1) & mask;
  hash_[i] = index + 1;
}

void DirListing::Rehash() const {
  size_t slots = 16;
  while (slots < 2 * refs_.size()) slots *= 2;
  hash_.assign(slots, 0);
  size_t mask = slots - 1;
  for (uint32_t index = 0; index < refs_.size(); ++index) {
    size_t i = HashUpper(name(refs_[index])) & mask;
    while (hash_[i] != 0) i = (i + 1) & mask;
    hash_[i] = index + 1;
  }
}

const DirListing::Ref* DirListing::Find(std::string_view key) const {
  if (refs_.empty()) return nullptr;
  if (hash_.empty()) Rehash();
  size_t mask = hash_.size() - 1;
  const Ref* match = nullptr;
  for (size_t i = HashUpper(key) & mask; hash_[i] != 0; i = (i + 1) & mask) {
    const Ref& r = refs_[hash_[i] - 1];
    std::string_view candidate = name(r);
    if (candidate.size() != key.size()) continue;
    // Most names are listed as the directory spells them.
    if (candidate == key) return &r;
    if (CompareUpper(candidate, key) != 0) continue;
    if (match == nullptr || candidate < name(*match)) match = &r;
  }
  return match;
}

int KeptDirectory(const std::string& dir) {
  auto it = Cache().find(dir);
  return it == Cache().end() ? -1 : it->second.fd.get();
}

bool FindKeptName(const std::string& dir, std::string_view name, KeptName& found) {
  auto* kept = FindKept(dir);
  if (kept == nullptr || kept->second.fd.get() < 0) return false;
  kept->second.last_use = ++use_clock;
  const DirListing& list = kept->second.entries;
  const DirListing::Ref* r = list.Find(name);
  if (r == nullptr) return false;
  found = KeptName{list.name(*r), kept->second.fd.get()};
  return true;
}

namespace {

// The kept listing of a directory with its descriptor (see Listing).
CachedListing* Kept(const std::string& dir, int& error, bool check) {
  auto& cache = Cache();
  auto* it = FindKept(dir);
  if (!check && it != nullptr) {
    it->second.last_use = ++use_clock;
    return &it->second;
  }
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = kPathNotFound;
    return nullptr;
  }
  // A racy listing is read once more when its clock tick is over; before
  // that a second read could miss the same changes as the first.
  if (it != nullptr && it->second.inode == st.st_ino && SameTime(it->second.mtime, st.st_mtim) &&
      (!it->second.racy || RacyAgainstNow(st.st_mtim))) {
    it->second.last_use = ++use_clock;
    return &it->second;
  }
  CachedListing fresh;
  error = ReadDirectory(dir, fresh.entries, fresh.fd);
  if (error != 0) return nullptr;
  fresh.mtime = st.st_mtim;
  fresh.inode = st.st_ino;
  fresh.racy = RacyAgainstNow(st.st_mtim);
  fresh.last_use = ++use_clock;
  if (it != nullptr) fresh.holds = it->second.holds;  // read again while held: still held
  CachedListing& kept = cache[dir] = std::move(fresh);
  Trim(dir);
  return &kept;
}

}  // namespace

const DirListing* Listing(const std::string& dir, int& error, bool check) {
  CachedListing* kept = Kept(dir, error, check);
  return kept == nullptr ? nullptr : &kept->entries;
}

void Added(const std::string& dir, const std::string& name, bool is_dir) {
  auto* it = FindKept(dir);
  if (it == nullptr) return;
  DirListing& list = it->second.entries;
  if (const DirListing::Ref* known = list.Find(name); known != nullptr && list.name(*known) == name) return;
  list.Add(name, is_dir);
  // A held listing keeps the time of the look until the hold ends.
  if (it->second.holds > 0) {
    it->second.added_while_held = true;
    return;
  }
  // Our own change moved the directory's time; keep the listing valid.
  // (Our change does not make the listing racy: what another program adds
  // in the very same clock tick is the one thing it can miss.)
  struct stat st;
  if (fstat(it->second.fd.get(), &st) == 0) it->second.mtime = st.st_mtim;
}

int Hold(const std::string& dir) {
  int error = 0;
  CachedListing* kept = Kept(dir, error, true);
  if (kept == nullptr) return error;
  ++kept->holds;
  return 0;
}

void Release(const std::string& dir) {
  auto it = Cache().find(dir);
  if (it == Cache().end() || it->second.holds == 0) return;
  CachedListing& kept = it->second;
  if (--kept.holds > 0 || !kept.added_while_held) return;
  // Our changes moved the directory's time: one look at it when the hold
  // ends keeps the listing valid, as one after each change of ours does
  // without a hold, so that a run of holds reads the directory only when
  // it changed otherwise between them. What another program added in the
  // held stretch is what this can miss, as the look after an unheld change
  // can miss what was added since the look before it.
  kept.added_while_held = false;
  struct stat st;
  if (fstat(kept.fd.get(), &st) == 0) kept.mtime = st.st_mtim;
}

namespace {

std::optional<Entry> Find(const DirListing& list, std::string_view part) {
  const DirListing::Ref* r = list.Find(part);
  if (r == nullptr) return std::nullopt;
  return Entry{std::string(list.name(*r)), r->is_dir, r->is_special};
}

// A name found in the listing kept for the run needs no look at the
// directory (what the program itself adds is in the listing); only a name
// not found there makes the directory be checked for changes made by others.
// `dir_fd`, where given, receives the kept descriptor of the directory, or
// -1 where it is not kept.
std::optional<Entry> Lookup(const std::string& dir, std::string_view part, int& error,
                            int* dir_fd = nullptr) {
  error = 0;
  CachedListing* kept = Kept(dir, error, false);
  if (kept != nullptr) {
    if (dir_fd != nullptr) *dir_fd = kept->fd.get();
    if (std::optional<Entry> match = Find(kept->entries, part)) return match;
    if (kept->holds > 0) return std::nullopt;
    kept = Kept(dir, error, true);
    if (dir_fd != nullptr) *dir_fd = kept == nullptr ? -1 : kept->fd.get();
  }
  const DirListing* list = kept == nullptr ? nullptr : &kept->entries;
  if (list == nullptr) {
    if (error != kAccessDenied) return std::nullopt;
    // A directory we may pass through but not list: only the spelling we
    // were given can be tried.
    struct stat st;
    if (stat(Join(dir, std::string(part)).c_str(), &st) != 0) return std::nullopt;
    error = 0;
    return Entry{std::string(part), S_ISDIR(st.st_mode), !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)};
  }
  return Find(*list, part);
}

// The map of a resolution asked for with a drive map of its own; null for
// the environment's, the one a converter runs with.
const DriveMap* asked_drives = nullptr;

// A component that a DOS program could spell: no drive colon behind the
// start (separators have already split the text).
bool DosNameable(std::string_view part) { return part.find(':') == std::string_view::npos; }

bool HasDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The folder a drive letter maps to, without a final separator; empty when
// the drive is not mapped.
std::string DriveFolder(char letter) {
  if (asked_drives != nullptr) return asked_drives->Folder(letter);
  std::string folder = GetEnv(DriveVariable(letter));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The root that ".." never leaves: a mapped drive's folder, else "/".
std::string RootOf(std::string_view path) { return HasDrive(path) ? DriveFolder(path[0]) : "/"; }

std::string Up(const std::string& dir, const std::string& root) { return dir == root ? dir : Parent(dir); }

// The POSIX directory that a DOS directory text names (every component
// must exist and be a directory) into r.dir; 0 or error 3, with r telling
// where the path stopped.
int ResolveDirectory(std::string_view path, Resolved& r) {
  std::string& cur = r.dir;
  const std::string root = RootOf(path);
  if (HasDrive(path)) {
    cur = root;
    if (cur.empty()) {
      r.unmapped_drive = static_cast<char>(path[0] & ~0x20);
      return kPathNotFound;
    }
    path.remove_prefix(2);
  } else if (!path.empty() && IsSeparator(path[0])) {
    cur.assign(1, '/');
  } else {
    cur = CurrentDirectory();
  }
  while (cur.size() > 1 && cur.back() == '/') cur.pop_back();
  size_t i = 0;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    std::string part(path.substr(i, j - i));
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (!DosNameable(part)) {
      r.missing = part;
      r.missing_holds_colon = true;
      return kPathNotFound;
    }
    if (part == "..") {
      cur = Up(cur, root);
      continue;
    }
    int error;
    std::optional<Entry> match = Lookup(cur, part, error);
    if (error == kTooManyOpenFiles) return error;
    if (!match || !match->is_dir) {
      r.missing = match ? match->name : part;
      r.missing_is_file = match.has_value();
      return kPathNotFound;
    }
    cur = Join(cur, match->name);
  }
  return 0;
}

// Directory texts resolved before. A hit is only a guess: the caller's
// listing of it proves that it still is a directory.
std::unordered_map<std::string, std::string>& ResolvedDirectories() {
  static std::unordered_map<std::string, std::string> cache;
  return cache;
}

// A text resolved before comes to mean another directory only by being
// dropped first (and resolved afresh).
uint64_t resolved_epoch = 0;

void ForgetResolved(const std::string& dir_text) {
  ResolvedDirectories().erase(dir_text);
  ++resolved_epoch;
}

// The entry of `r.dir` named exactly `last`, looked at by its path: true
// when there is one (links followed), with its kind and identity in `r`.
bool LookAtSpelled(const std::string& last, Resolved& r) {
  struct stat st;
  if (stat(Join(r.dir, last).c_str(), &st) != 0) return false;
  r.exists = true;
  r.name = last;
  r.is_dir = S_ISDIR(st.st_mode);
  r.is_special = !r.is_dir && !S_ISREG(st.st_mode);
  r.identified = true;
  r.device = static_cast<uint64_t>(st.st_dev);
  r.inode = static_cast<uint64_t>(st.st_ino);
  return true;
}

// The last component of a path in r.dir, the directory its text means:
// false with the error of a directory that cannot be looked into.
bool ResolveLastIn(std::string_view last, Resolved& r) {
  std::optional<Entry> match = Lookup(r.dir, last, r.error, &r.dir_fd);
  if (r.error != 0) return false;
  r.exists = match.has_value();
  if (match) r.name = std::move(match->name);
  else r.name.assign(last);
  r.is_dir = match && match->is_dir;
  r.is_special = match && match->is_special;
  return true;
}

}  // namespace

uint64_t ResolvedDirectoriesEpoch() { return resolved_epoch; }

bool DriveMapped(char letter) { return !DriveFolder(letter).empty(); }

DrivesAsked::DrivesAsked(const DriveMap& drives) : before_(asked_drives) { asked_drives = &drives; }
DrivesAsked::~DrivesAsked() { asked_drives = before_; }

Resolved Resolve(std::string_view path, ResolveLast look) {
  Resolved r;
  // DOS takes a path up to its first NUL, as its ASCIIZ form ends there.
  path = path.substr(0, path.find('\0'));
  // "/srv/bbs/" names the same directory as "/srv/bbs"; only a bare root
  // ("/", "C:\\") keeps its separator.
  size_t root = path.size() >= 2 && path[1] == ':' ? 2 : 0;
  while (path.size() > root + 1 && IsSeparator(path.back())) path.remove_suffix(1);
  if (path.size() == root + 1 && root == 2 && IsSeparator(path.back())) path.remove_suffix(1);
  size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
  cut = cut == 0 ? std::string_view::npos : cut - 1;
  if (cut == std::string_view::npos && path.size() >= 2 && path[1] == ':') cut = 1;
  std::string_view dir_text = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
  std::string last(cut == std::string_view::npos ? path : path.substr(cut + 1));

  // The texts kept are those of the environment's drives.
  auto& cache = ResolvedDirectories();
  const bool cached = asked_drives == nullptr;
  std::string key(dir_text);
  auto hit = cached ? cache.find(key) : cache.end();
  bool from_cache = hit != cache.end();
  if (from_cache) {
    r.dir = hit->second;
  } else {
    r.error = ResolveDirectory(dir_text, r);
    if (r.error != 0) return r;
    if (cached) cache[key] = r.dir;
  }

  if (last.empty() || last == "." || last == "..") {
    // The path names a directory by its separator (or by . and ..).
    if (last == "..") r.dir = Up(r.dir, RootOf(dir_text));
    struct stat st;
    if (stat(r.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      ForgetResolved(key);
      r.error = kPathNotFound;
      return r;
    }
    r.exists = r.is_dir = true;
    r.has_name = false;
    if (!last.empty() && r.dir != "/") {
      r.name = r.dir.substr(r.dir.find_last_of('/') + 1);
      r.dir = Parent(r.dir);
      r.has_name = true;
    }
    return r;
  }

  if (!DosNameable(last)) {
    r.error = kPathNotFound;
    r.missing = last;
    r.missing_holds_colon = true;
    return r;
  }
  // A name found as spelled is what the listing would give: no listing
  // drops an entry that can be looked at, and an exact match wins.
  if (look == ResolveLast::kAsSpelledFirst && FindKept(r.dir) == nullptr && LookAtSpelled(last, r)) return r;
  if (!ResolveLastIn(last, r)) {
    if (from_cache && r.error != kTooManyOpenFiles) {  // the directory moved since: resolve it afresh
      ForgetResolved(key);
      return Resolve(path, look);
    }
    if (r.error != kTooManyOpenFiles) r.error = kPathNotFound;
  }
  return r;
}

bool ResolveIn(std::string_view dir_text, std::string_view name, Resolved& r) {
  if (ResolveLastIn(name, r) || r.error == kTooManyOpenFiles) return true;
  ForgetResolved(std::string(dir_text));
  return false;
}

std::optional<Entry> FindNamedByNoDosPath(const std::string& posix_dir, std::string_view name) {
  DIR* d = opendir(posix_dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<Entry> found;
  while (struct dirent* e = readdir(d)) {
    std::string_view entry = e->d_name;
    if (CompareUpper(entry, name) != 0) continue;
    // Names equal in capitals stand in byte order; the exact one wins.
    const bool better = !found || entry == name || (found->name != name && entry < found->name);
    bool is_dir = false, is_special = false;
    if (better && Followed(dirfd(d), e->d_name, is_dir, is_special))
      found = Entry{std::string(entry), is_dir, is_special};
  }
  closedir(d);
  return found;
}

int OpenError(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return kWriteFault;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    default:
      return kAccessDenied;
  }
}

namespace {

uint32_t PackDosTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1980) year = 1980, month = 1, day = 1;
  if (year > 2107) year = 2107, month = 12, day = 31;
  uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
  uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
  return (date << 16) | time;
}

// A local day: the seconds [start, start + 86400) and its date. A folder's
// files mostly share a few days, and the local time of each would cost the
// time zone's rules per file. A day is used for its seconds only once its
// first and last second are seen to be 00:00:00 and 23:59:59 of the same
// date at the same UTC offset (no clock change, no leap second within);
// that is checked when the day comes a second time, so a day met once
// costs what it did.
struct LocalDay {
  time_t start = 0;
  int year = 0, month = 0, day = 0;
  long offset = 0;  // seconds east of UTC at the second first seen
  enum State : uint8_t { kEmpty, kSeenOnce, kWhole, kChanging } state = kEmpty;
};
LocalDay local_days[64];

bool IsWholeDay(const LocalDay& d) {
  struct tm first, last;
  time_t a = d.start, b = d.start + 86399;
  if (!localtime_r(&a, &first) || !localtime_r(&b, &last)) return false;
  auto same_date = [&](const struct tm& tm) {
    return tm.tm_year + 1900 == d.year && tm.tm_mon + 1 == d.month && tm.tm_mday == d.day &&
           tm.tm_gmtoff == d.offset;
  };
  return same_date(first) && same_date(last) && first.tm_hour == 0 && first.tm_min == 0 &&
         first.tm_sec == 0 && last.tm_hour == 23 && last.tm_min == 59 && last.tm_sec == 59;
}

bool Within(const LocalDay& d, time_t t) { return t >= d.start && t - d.start < 86400; }

}  // namespace

uint32_t DosTime(const struct timespec& mtime) {
  time_t t = mtime.tv_sec;
  LocalDay* d = t >= 0 ? &local_days[(t / 86400) % 64] : nullptr;
  if (d && d->state != LocalDay::kEmpty && Within(*d, t)) {
    if (d->state == LocalDay::kSeenOnce) d->state = IsWholeDay(*d) ? LocalDay::kWhole : LocalDay::kChanging;
    if (d->state == LocalDay::kWhole) {
      int seconds = static_cast<int>(t - d->start);
      return PackDosTime(d->year, d->month, d->day, seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
  }
  struct tm tm;
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900, month = tm.tm_mon + 1;
  bool changing_here = d && d->state == LocalDay::kChanging && Within(*d, t);
  if (d && !changing_here && tm.tm_sec < 60) {
    d->start = t - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    d->year = year, d->month = month, d->day = tm.tm_mday;
    d->offset = tm.tm_gmtoff;
    d->state = LocalDay::kSeenOnce;
  }
  return PackDosTime(year, month, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace dos::fs
