/*
 * Keeps one Linux folder per DOS drive letter in 26 slots, where an empty string means unmapped.
 * FromEnvironment fills them through Map, one variable per letter. Map and Folder find the slot
 * with IndexOf, whose -1 for a non-letter makes Map do nothing and Folder answer empty.
 */
#include "platform/drives.h"

#include "platform/system.h"

namespace dos {

namespace {

int IndexOf(char letter) {
  // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43), slot 2.
  const char upper = static_cast<char>(letter & ~0x20);
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

DriveMap DriveMap::FromEnvironment() {
  DriveMap map;
  for (char letter = 'A'; letter <= 'Z'; ++letter) map.Map(letter, GetEnv(DriveVariable(letter)));
  return map;
}

void DriveMap::Map(char letter, std::string_view folder) {
  const int i = IndexOf(letter);
  if (i < 0) return;
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  folders_[static_cast<size_t>(i)] = std::string(folder);
}

const std::string& DriveMap::Folder(char letter) const {
  // Static, because the reference returned must outlive the call.
  static const std::string kNone;
  const int i = IndexOf(letter);
  return i < 0 ? kNone : folders_[static_cast<size_t>(i)];
}

std::vector<std::pair<char, std::string>> DriveMap::Mapped() const {
  std::vector<std::pair<char, std::string>> mapped;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (!folders_[i].empty()) mapped.emplace_back(static_cast<char>('A' + i), folders_[i]);
  return mapped;
}

char DriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':' || IndexOf(path[0]) < 0) return 0;
  return static_cast<char>(path[0] & ~0x20);
}

std::string DriveVariable(char letter) {
  return "QLX_DRIVE_" + std::string(1, static_cast<char>(letter & ~0x20));
}

}  // namespace dos
