// The resolution of a DOS path text on drive C: against a plain model of
// it over a small tree made once: components matched without regard to
// case (an exact spelling winning), "." passed over, ".." never above the
// drive's folder, names no DOS folder can hold and links that lead nowhere
// never matched, the text cut at its first NUL. Whatever the text, a path
// of the drive never resolves outside the drive's folder.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/dir.h"

namespace {

namespace fsys = std::filesystem;

struct Node {
  std::string name;
  bool is_dir;
};

// The DOS view of each folder of the tree, in the listing's name order.
struct Tree {
  std::string drive;  // the folder C: maps to
  std::map<std::string, std::vector<Node>> folders;
};

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return u;
}

bool ListedBefore(const Node& a, const Node& b) {
  std::string x = Upper(a.name), y = Upper(b.name);
  return x != y ? x < y : a.name < b.name;
}

const Tree& MadeTree() {
  static const Tree tree = [] {
    Tree t;
    t.drive = fuzz::ScratchDir() + "/drive";
    const fsys::path d = t.drive;
    for (const char* dir : {"Sub", "SUB", "Sub/deeper", "sub2", "C:D", "back\\slash"})
      fsys::create_directories(d / dir);
    for (const char* file : {"Sub/File.TXT", "SUB/file.txt", "sub2/x.y", "plain.txt", "A\\B",
                             "..\\..\\UP.MNU", "back\\slash/in"})
      fuzz::WriteFile((d / file).string(), nullptr, 0);
    fsys::create_symlink(fuzz::ScratchDir() + "/gone", d / "lost");
    fsys::create_symlink("Loop", d / "Loop");
    // The model's view: what a DOS folder can show.
    t.folders[t.drive] = {{"Sub", true}, {"SUB", true}, {"sub2", true}, {"plain.txt", false}};
    t.folders[t.drive + "/Sub"] = {{"deeper", true}, {"File.TXT", false}};
    t.folders[t.drive + "/SUB"] = {{"file.txt", false}};
    t.folders[t.drive + "/Sub/deeper"] = {};
    t.folders[t.drive + "/sub2"] = {{"x.y", false}};
    for (auto& [dir, nodes] : t.folders) std::sort(nodes.begin(), nodes.end(), ListedBefore);
    // A final separator in the mapping names the same folder.
    setenv("QLX_DRIVE_C", (t.drive + "/").c_str(), 1);
    return t;
  }();
  return tree;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::optional<Node> Find(const Tree& tree, const std::string& dir, const std::string& part) {
  auto it = tree.folders.find(dir);
  if (it == tree.folders.end()) return std::nullopt;
  std::optional<Node> match;
  for (const Node& n : it->second) {
    if (n.name == part) return n;
    if (!match && Upper(n.name) == Upper(part)) match = n;
  }
  return match;
}

std::string Up(const Tree& tree, const std::string& dir) {
  return dir == tree.drive ? dir : dir.substr(0, dir.rfind('/'));
}

struct Outcome {
  int error = 0;
  std::string posix;
  bool operator==(const Outcome&) const = default;
};

Outcome Model(const Tree& tree, std::string path) {
  path = path.substr(0, path.find('\0'));
  while (path.size() > 3 && IsSeparator(path.back())) path.pop_back();
  if (path.size() == 3 && IsSeparator(path.back())) path.pop_back();
  size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) cut = 1;
  std::string dir_text = path.substr(2, cut - 1), last = path.substr(cut + 1);
  std::string cur = tree.drive;
  size_t i = 0;
  while (i < dir_text.size()) {
    size_t j = i;
    while (j < dir_text.size() && !IsSeparator(dir_text[j])) ++j;
    std::string part = dir_text.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part.find(':') != std::string::npos) return {3, ""};
    if (part == "..") {
      cur = Up(tree, cur);
      continue;
    }
    std::optional<Node> n = Find(tree, cur, part);
    if (!n || !n->is_dir) return {3, ""};
    cur += "/" + n->name;
  }
  if (last.empty() || last == ".") return {0, cur};
  if (last == "..") return {0, Up(tree, cur)};
  if (last.find(':') != std::string::npos) return {3, ""};
  std::optional<Node> n = Find(tree, cur, last);
  return {0, cur + "/" + (n ? n->name : last)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Tree& tree = MadeTree();
  if (size > 512) return 0;
  const std::string path = "C:" + std::string(reinterpret_cast<const char*>(data), size);
  Outcome found;
  found.error = dos::ResolvePath(path, found.posix);
  if (found.error != 0) found.posix.clear();
  FUZZ_CHECK(found == Model(tree, path));
  if (found.error == 0) FUZZ_CHECK(found.posix == tree.drive || found.posix.rfind(tree.drive + "/", 0) == 0);
  // The drive letter's case does not matter either.
  std::string lower = path;
  lower[0] = 'c';
  Outcome again;
  again.error = dos::ResolvePath(lower, again.posix);
  if (again.error != 0) again.posix.clear();
  FUZZ_CHECK(again == found);
  return 0;
}
