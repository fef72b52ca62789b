/*
 * Reads the old board's folders into a Tree, works out from it where each DOS drive letter lies,
 * and spells disk paths as DOS paths again. Walk comes first: FindDrives tries the folders near
 * those it searched, and Spelled then uses the drives found in the other direction. FolderKey and
 * Below compare folders by their resolved paths, apart from the tree.
 */
#include "tools/qlxmigrate/board.h"

#include <algorithm>
#include <system_error>

#include "common/routines.h"
#include "platform/dir.h"
#include "platform/upcase.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view s) { return dos::UpCase(s); }

// The path order: upper case, byte order, so that a plan comes out the same
// whatever the file system's order.
bool PathLess(const fs::path& a, const fs::path& b) { return Upper(a.string()) < Upper(b.string()); }

}  // namespace

Tree Walk(const std::vector<fs::path>& folders, std::vector<std::string>& notes) {
  Tree tree;
  for (const fs::path& folder : folders) {
    tree.near_folders.push_back(folder);
    std::error_code ec;
    auto options = fs::directory_options::skip_permission_denied;
    // The error code keeps the iterator from throwing. A subfolder closed by its permissions is
    // passed over and the walk goes on; another error ends the walk of this folder and becomes a
    // note below.
    for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
        // Depth 0 is a direct child of the searched folder, so this keeps its children and
        // grandchildren.
        if (it.depth() < 2) tree.near_folders.push_back(it->path());
        continue;
      }
      // A FIFO or a device is no source: never opened, never planned; nor
      // is a link, which may lead out of the folders named.
      if (it->is_symlink(type_ec) || !it->is_regular_file(type_ec)) continue;
      Found f{it->path(), Upper(it->path().filename().string()), it->file_size(type_ec)};
      // Must come before the move, which empties f.
      tree.names[f.path.parent_path()].insert(f.upper);
      tree.files.push_back(std::move(f));
    }
    if (ec) notes.push_back(folder.string() + ": not read to the end: " + ec.message());
  }
  std::sort(tree.files.begin(), tree.files.end(),
            [](const Found& a, const Found& b) { return PathLess(a.path, b.path); });
  std::sort(tree.near_folders.begin() + static_cast<long>(folders.size()), tree.near_folders.end(), PathLess);
  return tree;
}

// Looks in the tree, not on the disk. The folder must be spelled as Walk met it, and the name must
// already be in upper case.
bool Holds(const Tree& tree, const fs::path& folder, std::string_view upper) {
  auto it = tree.names.find(folder);
  return it != tree.names.end() && it->second.count(std::string(upper)) > 0;
}

namespace {

// The folders a drive may have been copied to: those near the searched
// ones and every folder above them.
std::vector<fs::path> Candidates(const Tree& tree) {
  std::vector<fs::path> candidates = tree.near_folders;
  // Climbs to just below the root, which is itself no candidate. A relative path ends at the empty
  // parent instead.
  for (const fs::path& near : tree.near_folders)
    for (fs::path p = near.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
      candidates.push_back(p);
  // Duplicates go but the order stays, searched folders before those above them, because
  // FindDrives keeps the earlier of two equal candidates.
  std::vector<fs::path> unique;
  std::set<fs::path> seen;
  for (const fs::path& c : candidates)
    if (seen.insert(c).second) unique.push_back(c);
  return unique;
}

// How many components of the path lead to folders with the drive mapped
// to `root`: a board whose folders are partly missing still shows where
// its drive lies.
size_t Depth(const std::string& dos_path, char letter, const fs::path& root) {
  dos::DriveMap map;
  map.Map(letter, root.string());
  const std::string path = qlx::RemoveBackslash(dos_path);
  size_t depth = 0;
  // Starting at 3 skips the "C:\" part. "C:\BBS\FILES" is tried as "C:\BBS" and then whole; if
  // only the first is a folder, the depth is 1. The first prefix that fails ends the count.
  for (size_t at = path.find('\\', 3);; at = path.find('\\', at + 1)) {
    const std::string prefix = path.substr(0, at);
    std::string posix;
    std::error_code ec;
    if (dos::ResolvePath(prefix, posix, map) != 0 || !fs::is_directory(posix, ec)) break;
    ++depth;
    if (at == std::string::npos) break;
  }
  return depth;
}

bool NamedAs(const fs::path& folder, char letter) {
  const std::string name = folder.filename().string();
  // Clearing bit 0x20 turns a lower-case letter into upper case, so a folder "c" matches the drive
  // letter C.
  return name.size() == 1 && (name[0] & ~0x20) == letter;
}

}  // namespace

Drives FindDrives(const std::vector<std::string>& dos_paths, const Tree& tree) {
  std::map<char, std::set<std::string>> by_letter;
  // A path of three characters or fewer, such as "C:\", names no folder below the root and could
  // not tell one candidate from another. The set counts a path given twice only once.
  for (const std::string& p : dos_paths)
    if (char l = dos::DriveLetter(p); l != 0 && p.size() > 3) by_letter[l].insert(p);
  Drives drives;
  const std::vector<fs::path> candidates = Candidates(tree);
  for (const auto& [letter, paths] : by_letter) {
    size_t best = 0;
    bool best_named = false;
    const fs::path* root = nullptr;
    for (const fs::path& c : candidates) {
      size_t score = 0;
      for (const std::string& p : paths) score += Depth(p, letter, c);
      const bool named = NamedAs(c, letter);
      // The score is the sum of the depths of all the letter's paths, so depths 2 and 1 make 3. On
      // a tie, a folder named as the letter replaces one that is not; otherwise the earlier stays.
      // With best starting at 0, a candidate that no path leads into can win only by its name.
      if (score > best || (score == best && named && !best_named)) {
        best = score;
        best_named = named;
        root = &c;
      }
    }
    if (root != nullptr && (best > 0 || best_named)) drives.map.Map(letter, root->string());
    else drives.unmapped[letter] = *paths.begin();
  }
  return drives;
}

std::string Spelled(const fs::path& path, const Drives& drives) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec).lexically_normal();
  std::string best;
  size_t best_depth = 0;
  for (const auto& [letter, root] : drives.map.Mapped()) {
    fs::path rel = absolute.lexically_relative(fs::absolute(root, ec).lexically_normal());
    // A relative path that begins with ".." leaves the drive's folder, so this drive cannot spell
    // it.
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string dos = std::string(1, letter) + ":";
    bool spellable = true;
    for (const fs::path& part : rel) {
      // The drive's own folder comes out as ".", which leaves just "C:"; the backslash is added
      // below.
      if (part == ".") continue;
      const std::string name = part.string();
      spellable = spellable && name.find_first_of(":\\") == std::string::npos;
      dos += "\\" + name;
    }
    const auto depth = static_cast<size_t>(std::distance(fs::path(root).begin(), fs::path(root).end()));
    // The deepest drive folder wins: with C at /bbs and D at /bbs/files, the file /bbs/files/a is
    // D:\a and not C:\files\a.
    if (spellable && (best.empty() || depth > best_depth)) {
      best = dos.size() == 2 ? dos + "\\" : dos;
      best_depth = depth;
    }
  }
  if (!best.empty()) return best;
  const std::string linux_path = absolute.string();
  return linux_path.find(':') == std::string::npos ? linux_path : std::string();
}

std::string FolderKey(const fs::path& folder) {
  std::error_code ec;
  // Links are resolved in the part that exists and the rest is only tidied, so a folder not yet
  // made has a key too.
  return fs::weakly_canonical(folder, ec).string();
}

bool Below(const fs::path& path, const std::vector<std::string>& folder_keys) {
  std::string key = FolderKey(path);
  // The added slash keeps /bbs2 from counting as below /bbs, while the folder itself does count.
  // An empty key or the root matches nothing, as the root would hold every path.
  for (const std::string& f : folder_keys)
    if (!f.empty() && f != "/" && (key == f || key.starts_with(f + "/"))) return true;
  return false;
}

}  // namespace qlxmigrate
