// The floors of the benchmark: for each converter the system calls that its
// behaviour requires over the same input, and no conversion work. A
// converter's time over its floor's is what the program spends beyond what
// the kernel must be asked for anyway.
//
//   floors users   <source> <record> <name-offset> <name-length> <prefix> <target:record>...
//   floors grintal <master> <file-base-dir>
//   floors list    <folder> <list> <target>
//   floors demprif <FILES.RA> <file-base-dir>
//   floors hudson  <hudson-dir> <message-base-dir>
//   floors menus   <old-dir> <menu-dir>
//   floors fixed   <source>... -- <target:bytes>...
//
// Every floor starts as every converter does: it finds the configuration
// file (CONFIG.<node> in the system folder QLX names, else CONFIG.QLX in
// the current folder, else in the system folder: names are case-free, so
// each folder is listed once, and kept) and reads it under a read lock.
// Every file the converter opens is opened here in the same mode and with
// the same lock (read locks on what is read, write locks on what is
// written: other programs see the DOS sharing), and every folder whose
// files are named many times is kept open and named relative to (openat,
// fstatat): the least path walking a program can do. Input is read in
// 64 KiB runs; output is written in runs that end at multiples of 64 KiB
// in the file, whatever they cut (the page cache's cheapest writes: a
// converter must keep to whole records as well). The record layouts are
// the subsystems' own.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "filebases/remote_access.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/message_base.h"

namespace {

constexpr size_t kBuffer = 64 * 1024;
constexpr size_t kListRecord = 110;  // a file list record

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void Lock(int fd, short type) {
  struct flock lk {};
  lk.l_type = type;
  lk.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &lk) != 0) Die("lock");
}

int OpenAt(int dir, const std::string& name, int flags, short lock) {
  int fd = openat(dir, name.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) Die(name);
  Lock(fd, lock);
  return fd;
}

int OpenRead(const std::string& path) { return OpenAt(AT_FDCWD, path, O_RDONLY, F_RDLCK); }
int Create(int dir, const std::string& name) {
  return OpenAt(dir, name, O_WRONLY | O_CREAT | O_TRUNC, F_WRLCK);
}

// The area folders a converter makes where missing.
void MakeAreaFolders(const std::string& base, int count) {
  for (int k = 1; k <= count; ++k) mkdir((base + "AREA" + std::to_string(k)).c_str(), 0777);
}

int OpenDir(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Die(path);
  return fd;
}

// Writes in runs that end at multiples of 64 KiB in the file: whole
// 64 KiB from the start of a file, a shorter first run behind an old
// file's end (`offset`, where the writes begin).
class Out {
 public:
  explicit Out(int fd = -1) : fd_(fd) { bytes_.reserve(kBuffer); }
  ~Out() { Close(); }
  void Reset(int fd, uint64_t offset = 0) {
    Close();
    fd_ = fd;
    offset_ = offset;
  }
  void Put(const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
      const size_t room = kBuffer - static_cast<size_t>(offset_ % kBuffer) - bytes_.size();
      const size_t part = std::min(n, room);
      bytes_.append(c, part);
      c += part;
      n -= part;
      if (part == room) Flush();
    }
  }
  void Put(std::string_view s) { Put(s.data(), s.size()); }
  void Flush() {
    if (!bytes_.empty() && write(fd_, bytes_.data(), bytes_.size()) != static_cast<ssize_t>(bytes_.size()))
      Die("write");
    offset_ += bytes_.size();
    bytes_.clear();
  }
  void Close() {
    if (fd_ < 0) return;
    Flush();
    if (fd_ > 2) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  uint64_t offset_ = 0;  // in the file, of bytes_[0]
  std::string bytes_;
};

// Reads in 64 KiB runs; Next hands out `n` bytes, or nothing at the end.
class In {
 public:
  explicit In(int fd) : fd_(fd), bytes_(kBuffer) {}
  const char* Next(size_t n) {
    if (fill_ - pos_ < n) {
      std::memmove(bytes_.data(), bytes_.data() + pos_, fill_ - pos_);
      fill_ -= pos_;
      pos_ = 0;
      while (fill_ < n) {
        ssize_t got = read(fd_, bytes_.data() + fill_, bytes_.size() - fill_);
        if (got < 0) Die("read");
        if (got == 0) return nullptr;
        fill_ += static_cast<size_t>(got);
      }
    }
    pos_ += n;
    return bytes_.data() + pos_ - n;
  }
  // One text line without its end; false at the end of the file.
  bool Line(std::string& line) {
    line.clear();
    for (;;) {
      const char* c = Next(1);
      if (c == nullptr) return !line.empty();
      if (*c == '\n') return true;
      if (*c != '\r') line.push_back(*c);
    }
  }

 private:
  int fd_;
  std::vector<char> bytes_;
  size_t pos_ = 0, fill_ = 0;
};

Out console(1);

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return u;
}

// A folder's names read once (its entries' upper-case names in a hash),
// kept open: its entries are looked at and opened relative to it.
class Folder {
 public:
  explicit Folder(const std::string& path) : fd_(OpenDir(path)) {
    int listing = dup(fd_);
    DIR* d = fdopendir(listing);
    if (d == nullptr) Die(path);
    while (struct dirent* e = readdir(d)) names_.emplace(Upper(e->d_name), e->d_name);
    closedir(d);
  }
  ~Folder() { close(fd_); }
  bool Stat(const std::string& listed, struct stat& st) const {
    auto it = names_.find(Upper(listed));
    return it != names_.end() && fstatat(fd_, it->second.c_str(), &st, 0) == 0;
  }
  // The entry's name as the folder spells it; null when it holds none.
  const std::string* Find(const std::string& name) const {
    auto it = names_.find(Upper(name));
    return it == names_.end() ? nullptr : &it->second;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
  std::unordered_map<std::string, std::string> names_;
};

// --------------------------------------------------------------- start-up
// The configuration file found and read whole, as every converter starts.
void StartUp() {
  const char* qlx = std::getenv("QLX");
  static const Folder system(qlx != nullptr && *qlx != '\0' ? qlx : ".");
  static const Folder here(".");
  const Folder* folder = &system;
  const std::string* name = system.Find("CONFIG.1");
  if (name == nullptr && (name = here.Find("CONFIG.QLX")) != nullptr) folder = &here;
  if (name == nullptr) name = system.Find("CONFIG.QLX");
  if (name == nullptr) Die("CONFIG.QLX");
  int fd = OpenAt(folder->fd(), *name, O_RDONLY, F_RDLCK);
  char config[6144];
  if (read(fd, config, sizeof config) != static_cast<ssize_t>(sizeof config)) Die("CONFIG.QLX");
  close(fd);
}

// The run's local date, which the converters of records with dates take
// once (the zone's rules read).
void TakeToday() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
}

// ---------------------------------------------------------------- users
// Read the source; per user one progress line and one record of each
// target (the targets created and locked once), a date where the user's
// is unusable: today's, taken once.
int Users(int argc, char** argv) {
  if (argc < 7) return 2;
  TakeToday();
  const size_t record = std::strtoul(argv[2], nullptr, 10);
  const size_t name_at = std::strtoul(argv[3], nullptr, 10), name_length = std::strtoul(argv[4], nullptr, 10);
  const std::string prefix = argv[5];
  struct Target {
    Out out;
    size_t record;
  };
  std::vector<Target> targets(static_cast<size_t>(argc - 6));
  for (int i = 6; i < argc; ++i) {
    std::string spec = argv[i];
    size_t colon = spec.rfind(':');
    targets[i - 6].out.Reset(Create(AT_FDCWD, spec.substr(0, colon)));
    targets[i - 6].record = std::strtoul(spec.c_str() + colon + 1, nullptr, 10);
  }
  int source = OpenRead(argv[1]);
  In in(source);
  std::vector<char> zero(4096);
  while (const char* r = in.Next(record)) {
    std::string_view name(r + name_at, name_length);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
    console.Put(prefix);
    console.Put(name);
    console.Put("\n");
    for (Target& t : targets) t.out.Put(zero.data(), t.record);
  }
  close(source);
  return 0;
}

// -------------------------------------------------------------- grintal
// Per master line: the category's file list opened (created the first
// time), write-locked, its mode taken, one record appended, closed. The
// area folders are kept open.
int Grintal(int argc, char** argv) {
  if (argc != 3) return 2;
  int master = OpenRead(argv[1]);
  std::string base = argv[2];
  MakeAreaFolders(base + "FILES/", 4);
  int base_dir = OpenDir(base);
  std::unordered_map<int, int> area_dirs;
  std::unordered_set<int> made;
  In in(master);
  std::string line;
  char record[kListRecord] = {};
  while (in.Line(line)) {
    int category = line.size() >= 79 ? std::atoi(line.c_str() + 76) : 0;
    int dir;
    std::string name;
    char number[16];
    std::snprintf(number, sizeof number, "%03d", category);
    if (category >= 1 && category <= 400) {
      int area = (category - 1) / 100 + 1;
      auto [it, fresh] = area_dirs.try_emplace(area, -1);
      if (fresh) it->second = OpenDir(base + "FILES/AREA" + std::to_string(area));
      dir = it->second;
      name = std::string("FILE") + number + ".BBS";
    } else {
      dir = base_dir;
      name = std::string("FILE") + number + ".QLX";
    }
    bool create = made.insert(category).second;
    int fd = OpenAt(dir, name, create ? O_WRONLY | O_CREAT | O_EXCL : O_WRONLY | O_APPEND, F_WRLCK);
    // An existing list's mode: one without its owner's write permission
    // is read-only, also for root.
    struct stat st;
    if (!create) fstat(fd, &st);
    if (create) console.Put("Creating " + name + "\n");
    std::memcpy(record, line.data(), std::min(line.size(), sizeof record));
    if (write(fd, record, sizeof record) != sizeof record) Die("write");
    close(fd);
  }
  close(master);
  return 0;
}

// ----------------------------------------------------------------- lists
// The folder listed once; per listed file one stat of the entry found,
// relative to the folder; one record per line into the target.
void ConvertList(const Folder& folder, const std::string& list, Out& target) {
  int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  Lock(fd, F_RDLCK);
  In in(fd);
  std::string line;
  char record[kListRecord] = {};
  struct stat st;
  while (in.Line(line)) {
    if (line.empty() || line[0] == ' ') continue;
    std::string name = line.substr(0, line.find(' '));
    folder.Stat(name, st);
    std::memcpy(record, line.data(), std::min(line.size(), sizeof record));
    target.Put(record, sizeof record);
  }
  close(fd);
}

int List(int argc, char** argv) {
  if (argc != 4) return 2;
  Folder folder(argv[1]);
  Out target(Create(AT_FDCWD, argv[3]));
  ConvertList(folder, argv[2], target);
  console.Put("Converting\n");
  return 0;
}

// --------------------------------------------------------------- demprif
// FILES.RA read; per area its folder and FILES.BBS as a list converter
// does, into the area's file list; the two tables written.
int Demprif(int argc, char** argv) {
  if (argc != 3) return 2;
  int ra = OpenRead(argv[1]);
  std::vector<qlx::RaFileAreaRecord> areas;
  In in(ra);
  while (areas.size() < qlx::kRaAreaCount)
    if (const char* r = in.Next(sizeof(qlx::RaFileAreaRecord))) {
      areas.emplace_back();
      std::memcpy(&areas.back(), r, sizeof areas.back());
    } else {
      break;
    }
  close(ra);
  std::string base = argv[2];
  MakeAreaFolders(base + "FILES/", 2);
  Out paths(Create(AT_FDCWD, base + "FILEPATH.QLX")), tables(Create(AT_FDCWD, base + "FILES.QLX"));
  std::vector<char> zero(126);
  for (size_t n = 1; n <= areas.size(); ++n) {
    paths.Put(zero.data(), sizeof(qlx::FilePathRecord));
    tables.Put(zero.data(), sizeof(qlx::FileAreaRecord));
    std::string dir(areas[n - 1].AreaDirectory.view());
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    char name[64];
    std::snprintf(name, sizeof name, "FILES/AREA%zu/FILE%03zu.BBS", (n - 1) / 100 + 1, n);
    Folder folder(dir);
    Out target(Create(AT_FDCWD, base + name));
    ConvertList(folder, dir + "/FILES.BBS", target);
  }
  return 0;
}

// ---------------------------------------------------------------- hudson
// Headers read in turn; each converted message's blocks read (ahead, when
// they follow the last read); at each board change the area pair closed
// and opened again (write-locked; created the first time, else its sizes
// taken for the text offsets); text and header appended.
class Area {
 public:
  explicit Area(const std::string& base) : base_(base) {}
  ~Area() { Close(); }
  void Open(int board) {
    Close();
    int group = (board - 1) / 100 + 1;
    auto [it, fresh] = dirs_.try_emplace(group, -1);
    if (fresh) it->second = OpenDir(base_ + "AREA" + std::to_string(group));
    char h[16], t[16];
    std::snprintf(h, sizeof h, "MSGH%03d.BBS", board);
    std::snprintf(t, sizeof t, "MSGT%03d.BBS", board);
    if (made_.insert(board).second) {
      text_.Reset(Create(it->second, t));
      header_.Reset(Create(it->second, h));
    } else {
      int tf = OpenAt(it->second, t, O_WRONLY | O_APPEND, F_WRLCK);
      int hf = OpenAt(it->second, h, O_WRONLY | O_APPEND, F_WRLCK);
      struct stat ts, hs;
      fstat(tf, &ts);
      fstat(hf, &hs);
      text_.Reset(tf, static_cast<uint64_t>(ts.st_size));
      header_.Reset(hf, static_cast<uint64_t>(hs.st_size));
    }
  }
  void Close() {
    text_.Close();
    header_.Close();
  }
  Out& Text() { return text_; }
  Out& Header() { return header_; }

 private:
  std::string base_;
  std::unordered_map<int, int> dirs_;
  std::unordered_set<int> made_;
  Out text_, header_;
};

int Hudson(int argc, char** argv) {
  if (argc != 3) return 2;
  TakeToday();  // the entry time of every message converted
  std::string source = argv[1];
  int headers = OpenRead(source + "/MSGHDR.BBS");
  int blocks = OpenRead(source + "/MSGTXT.BBS");
  MakeAreaFolders(argv[2], 2);
  Area area(argv[2]);
  In in(headers);
  std::vector<char> ahead(kBuffer);
  uint64_t ahead_start = 0, ahead_fill = 0;
  int board = 0;
  qlx::MessageHeaderRecord header{};
  while (const char* r = in.Next(sizeof(qlx::HudsonHeaderRecord))) {
    qlx::HudsonHeaderRecord h;
    std::memcpy(&h, r, sizeof h);
    if (!qlx::IsConverted(h)) continue;
    if (h.BoardNumber != board) {
      board = h.BoardNumber;
      area.Open(board);
      console.Put("Message Board\n");
    }
    console.Put("Processing Message\n");
    uint64_t at = uint64_t{h.FirstBlock} * 256, end = at + uint64_t{h.BlockCount} * 256;
    while (at < end) {
      if (at < ahead_start || at >= ahead_start + ahead_fill) {
        // After a jump exactly the message's blocks are read; reading on
        // where the last read ended, ahead in growing runs.
        size_t want = static_cast<size_t>(std::min<uint64_t>(end - at, kBuffer));
        if (at == ahead_start + ahead_fill)
          want = std::max(want, static_cast<size_t>(std::min<uint64_t>(2 * ahead_fill, kBuffer)));
        ssize_t got = pread(blocks, ahead.data(), want, static_cast<off_t>(at));
        if (got <= 0) break;
        ahead_start = at;
        ahead_fill = static_cast<uint64_t>(got);
      }
      const unsigned char* block = reinterpret_cast<unsigned char*>(ahead.data() + (at - ahead_start));
      area.Text().Put(block + 1, block[0]);
      at += 256;
    }
    area.Text().Put("", 1);
    area.Header().Put(&header, sizeof header);
  }
  close(blocks);
  close(headers);
  return 0;
}

// ----------------------------------------------------------------- menus
// The names of a folder's entries other than folders, as they are spelled.
std::vector<std::string> FileNames(int dir) {
  std::vector<std::string> names;
  DIR* d = fdopendir(dup(dir));
  while (struct dirent* e = readdir(d))
    if (e->d_type != DT_DIR) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}

// Both folders listed once; each source's identity taken first when a
// target of one of their names exists (only an existing target can be a
// source); per menu the source opened, read-locked, its size taken, read,
// closed, and the target created (exclusively when it is new), write-locked,
// its size taken when it is old (an old file of the name is cut only under
// the lock), written, closed; one progress line.
int Menus(int argc, char** argv) {
  if (argc != 3) return 2;
  int old_dir = OpenDir(argv[1]), menu_dir = OpenDir(argv[2]);
  std::vector<std::string> names;
  for (std::string& name : FileNames(old_dir)) {
    std::string u = Upper(name);
    if (u.size() > 4 && u.compare(u.size() - 4, 4, ".MNU") == 0) names.push_back(std::move(name));
  }
  std::unordered_set<std::string> targets;
  for (const std::string& name : FileNames(menu_dir)) targets.insert(Upper(name));
  bool target_exists = false;
  for (const std::string& name : names) target_exists = target_exists || targets.count(Upper(name)) != 0;
  // Before anything is written, what each source is on disk: no target
  // may be one of them.
  struct stat id;
  if (target_exists)
    for (const std::string& name : names) fstatat(old_dir, name.c_str(), &id, 0);
  std::vector<char> bytes;
  for (const std::string& name : names) {
    console.Put("Processing... " + name + "\n");
    int source = OpenAt(old_dir, name, O_RDONLY, F_RDLCK);
    struct stat st;
    fstat(source, &st);
    // A new target is made exclusively and is known to be empty; an old
    // one is looked at under its lock before it is cut.
    bool old_target = targets.count(Upper(name)) != 0;
    int target = OpenAt(menu_dir, name, O_WRONLY | O_CREAT | (old_target ? 0 : O_EXCL), F_WRLCK);
    struct stat tt;
    if (old_target) fstat(target, &tt);
    bytes.resize(static_cast<size_t>(st.st_size));
    if (pread(source, bytes.data(), bytes.size(), 0) < 0) Die(name);
    close(source);
    // As many Quilex records as the menu has standard ones: the larger layout.
    bytes.resize(bytes.size() / sizeof(qlx::StandardMenuRecord) * sizeof(qlx::MenuRecord));
    if (write(target, bytes.data(), bytes.size()) < 0) Die(name);
    close(target);
  }
  return 0;
}

// ----------------------------------------------------------------- fixed
// Sources read whole; targets created and written in one run each.
int Fixed(int argc, char** argv) {
  int i = 1;
  std::vector<char> bytes(kBuffer);
  for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    int fd = OpenRead(argv[i]);
    while (read(fd, bytes.data(), bytes.size()) > 0) {
    }
    close(fd);
  }
  for (++i; i < argc; ++i) {
    std::string spec = argv[i];
    size_t colon = spec.rfind(':');
    Out out(Create(AT_FDCWD, spec.substr(0, colon)));
    std::vector<char> zero(std::strtoul(spec.c_str() + colon + 1, nullptr, 10));
    out.Put(zero.data(), zero.size());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string_view mode = argv[1];
  StartUp();
  int status = mode == "users"     ? Users(argc - 1, argv + 1)
               : mode == "grintal" ? Grintal(argc - 1, argv + 1)
               : mode == "list"    ? List(argc - 1, argv + 1)
               : mode == "demprif" ? Demprif(argc - 1, argv + 1)
               : mode == "hudson"  ? Hudson(argc - 1, argv + 1)
               : mode == "menus"   ? Menus(argc - 1, argv + 1)
               : mode == "fixed"   ? Fixed(argc - 1, argv + 1)
                                   : 2;
  console.Flush();
  if (status == 2) std::fprintf(stderr, "floors: wrong arguments (see the head of floors.cpp)\n");
  return status;
}
