// The floors of the tools: for each tool the system calls that its
// behaviour requires over the same installation, and none of its work.
//
//   tool_floors qlxcheck <QLX dir>
//
// The installation's CONFIG.QLX names its bases by Linux paths (as
// bench/installation/installation_config writes it). Every file is read
// once through a 64 KiB buffer, as the converters' floors read; a folder
// whose entries are looked at many times is kept open and they are named
// relative to it (fstatat). The record layouts are the subsystems' own.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/config.h"
#include "filebases/file_areas.h"
#include "filelists/file_list.h"
#include "messages/message_base.h"

namespace {

constexpr size_t kBuffer = 64 * 1024;

[[noreturn]] void Die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return u;
}

// A component of `folder` that matches `name` in any letter case, the
// exact spelling first; `name` itself when none does.
std::string Spelled(const std::string& folder, const std::string& name) {
  struct stat st;
  if (lstat((folder + "/" + name).c_str(), &st) == 0) return name;
  std::string found = name;
  if (DIR* d = opendir(folder.empty() ? "/" : folder.c_str())) {
    while (const struct dirent* e = readdir(d))
      if (Upper(e->d_name) == Upper(name)) {
        found = e->d_name;
        break;
      }
    closedir(d);
  }
  return found;
}

// A directory text of the installation (a Linux path with backslashes,
// which the file base tables hold in upper case) as the folder it names.
std::string FolderPath(std::string_view text) {
  std::string path;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = text.size();
    if (end > at) path += "/" + Spelled(path, std::string(text.substr(at, end - at)));
    at = end + 1;
  }
  return path.empty() ? "/" : path;
}

// A folder listed once (its names in a hash by their upper case) and kept
// open; a name is looked at relative to it.
class Listing {
 public:
  explicit Listing(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    DIR* d = fdopendir(dup(fd_));
    if (d == nullptr) Die(path);
    while (const struct dirent* e = readdir(d)) names_.emplace(Upper(e->d_name), e->d_name);
    closedir(d);
  }
  ~Listing() {
    if (fd_ >= 0) close(fd_);
  }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;
  int fd() const { return fd_; }
  // The name as the folder spells it, or null.
  const std::string* Find(std::string_view name) const {
    auto it = names_.find(Upper(name));
    return it == names_.end() ? nullptr : &it->second;
  }
  bool Stat(std::string_view name, struct stat& st) const {
    const std::string* found = Find(name);
    return found != nullptr && fstatat(fd_, found->c_str(), &st, 0) == 0;
  }
  template <class Each>
  void ForEach(Each each) const {
    for (const auto& [upper, name] : names_) each(upper, name);
  }

 private:
  int fd_;
  std::unordered_map<std::string, std::string> names_;
};

// A file of a folder read once from start to end, each run of whole
// records handed to `each` (a record that a read cuts is carried over).
template <class Each>
void ReadRecords(const std::string& name, size_t record, Each each, int dir = AT_FDCWD) {
  const int fd = openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::vector<char> bytes(kBuffer);
  size_t fill = 0;
  for (;;) {
    const ssize_t got = read(fd, bytes.data() + fill, bytes.size() - fill);
    if (got < 0) Die(name);
    if (got == 0) break;
    fill += static_cast<size_t>(got);
    const size_t whole = fill / record * record;
    each(bytes.data(), whole / record);
    std::memmove(bytes.data(), bytes.data() + whole, fill - whole);
    fill -= whole;
  }
  close(fd);
}

void ReadWhole(const std::string& name, int dir = AT_FDCWD) {
  ReadRecords(
      name, 1, [](const char*, size_t) {}, dir);
}

template <class Record>
std::vector<Record> ReadTable(const std::string& path) {
  std::vector<Record> table;
  ReadRecords(path, sizeof(Record), [&](const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      table.emplace_back();
      std::memcpy(&table.back(), p + i * sizeof(Record), sizeof(Record));
    }
  });
  return table;
}

// ------------------------------------------------------------- qlxcheck
// CONFIG.QLX; USERS.BBS and USERSEXT.BBS; both file area tables; per area
// in use its file list, its folder listed once and one stat per listed
// file; the file base folder listed (the lists still to be renamed);
// MESSAGES.QLX; each area's header and text file; the menu folder listed
// and each menu read.
std::string ConfigText(const qlx::ConfigRecord& config, size_t at) {
  return std::string(reinterpret_cast<const char*>(config.data()) + at + 1,
                     std::min<size_t>(config[at], qlx::config_offset::kDirectoryMax));
}

void CheckFiles(const std::string& system, const std::string& file_base) {
  const auto paths = ReadTable<qlx::FilePathRecord>(system + "/" + std::string(qlx::kFilePathFileName));
  const auto areas = ReadTable<qlx::FileAreaRecord>(system + "/" + std::string(qlx::kFileAreaFileName));
  const Listing base(file_base);
  std::vector<std::unique_ptr<Listing>> groups;
  for (int group = 1; group <= 4; ++group)
    groups.push_back(std::make_unique<Listing>(file_base + "/AREA" + std::to_string(group)));
  for (size_t k = 0; k < areas.size() && k < qlx::kFileAreaCount; ++k) {
    const qlx::FileAreaRecord& area = areas[k];
    const uint16_t p = area.PathNumber;
    if (area.AreaName.size() == 0 || p < 1 || p > paths.size()) continue;
    char name[16];
    std::snprintf(name, sizeof name, "FILE%03zu.BBS", k + 1);
    const Listing& lists = *groups[k / 100];
    const std::string* list = lists.Find(name);
    if (list == nullptr) continue;
    Listing folder(FolderPath(paths[p - 1].DirectoryPath.view()));
    struct stat st;
    ReadRecords(
        *list, sizeof(qlx::FileListRecord),
        [&](const char* r, size_t n) {
          for (size_t i = 0; i < n; ++i) {
            qlx::FileListRecord record;
            std::memcpy(&record, r + i * sizeof record, sizeof record);
            folder.Stat(record.FileName.view(), st);
          }
        },
        lists.fd());
  }
}

void CheckMessages(const std::string& system, const std::string& messages) {
  ReadWhole(system + "/MESSAGES.QLX");
  for (int group = 1; group <= 2; ++group) {
    Listing folder(messages + "/AREA" + std::to_string(group));
    folder.ForEach([&](const std::string& upper, const std::string& name) {
      if (upper.starts_with("MSGH") || upper.starts_with("MSGT")) ReadWhole(name, folder.fd());
    });
  }
}

int Qlxcheck(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string system = argv[1];
  qlx::ConfigRecord config{};
  size_t at = 0;
  ReadRecords(system + "/CONFIG.QLX", 1, [&](const char* p, size_t n) {
    const size_t take = std::min(n, config.size() - at);
    std::memcpy(config.data() + at, p, take);
    at += take;
  });
  namespace offset = qlx::config_offset;
  const std::string users = FolderPath(ConfigText(config, offset::kUserBasePath));
  ReadWhole(users + "/USERS.BBS");
  ReadWhole(users + "/USERSEXT.BBS");
  CheckFiles(system, FolderPath(ConfigText(config, offset::kFileBasePath)));
  CheckMessages(system, FolderPath(ConfigText(config, offset::kMessagePath)));
  Listing menus(FolderPath(ConfigText(config, offset::kMenuPath)));
  menus.ForEach([&](const std::string& upper, const std::string& name) {
    if (upper.ends_with(".MNU")) ReadWhole(name, menus.fd());
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string_view mode = argv[1];
  const int status = mode == "qlxcheck" ? Qlxcheck(argc - 1, argv + 1) : 2;
  if (status == 2) std::fprintf(stderr, "tool_floors: wrong arguments (see the head of tool_floors.cpp)\n");
  return status;
}
