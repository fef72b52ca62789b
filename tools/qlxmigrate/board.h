// What the old board's folders hold, read once for a plan: every regular
// file with its size, the folders near those searched, and the drive
// letters its DOS paths use, each mapped to the folder where they lead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drives.h"

namespace qlxmigrate {

struct Found {
  std::filesystem::path path;
  std::string upper;  // the file's name in upper case (a-z only)
  uintmax_t size = 0;
};

struct Tree {
  std::vector<Found> files;  // in path order
  std::map<std::filesystem::path, std::set<std::string>> names;  // folder: upper names of its files
  std::vector<std::filesystem::path> near_folders;  // the searched folders and two levels below
};

// Every regular file below the folders (no link followed, to a file or a
// folder);
// a folder that cannot be read to the end is a note.
Tree Walk(const std::vector<std::filesystem::path>& folders, std::vector<std::string>& notes);
bool Holds(const Tree& tree, const std::filesystem::path& folder, std::string_view upper);

struct Drives {
  dos::DriveMap map;
  std::map<char, std::string> unmapped;  // letter: a DOS path that names it
};

// For each drive letter the DOS paths name, the folder under which most of
// them lead deepest: a folder named as the letter (a drive copied as
// "c/", "d/") where the paths lead nowhere else.
Drives FindDrives(const std::vector<std::string>& dos_paths, const Tree& tree);

// A path as a plan spells it: on the mapped drive whose folder holds it
// most closely (the components as the disk holds them), else its absolute
// Linux path. Empty when neither can reach it: a DOS path cannot hold a
// component with ':' or '\', nor a Linux one a component with ':'.
std::string Spelled(const std::filesystem::path& path, const Drives& drives);

// The folder as one key for every spelling that leads to it.
std::string FolderKey(const std::filesystem::path& folder);
bool Below(const std::filesystem::path& path, const std::vector<std::string>& folder_keys);

}  // namespace qlxmigrate
