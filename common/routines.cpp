#include "common/routines.h"

#include <string>

#include "common/config.h"
#include "common/installation.h"
#include "common/startup.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/upcase.h"

namespace qlx {

int SearchError = 0;

std::string Cut255(std::string s) {
  if (s.size() > 255) s.resize(255);
  return s;
}

bool BitIsSet(uint8_t bit, uint16_t value) { return ((value >> bit) & 1) != 0; }

void SetBit(uint8_t bit, bool state, uint8_t& flags) {
  // A bit above 7 gives an empty mask, which leaves the flags as they were.
  auto mask = static_cast<uint8_t>(bit < 8 ? 1u << bit : 0u);
  flags = state ? static_cast<uint8_t>(flags | mask) : static_cast<uint8_t>(flags & ~mask);
}

bool FileExists(std::string_view name) {
  dos::DirSearch search;
  // kAnyFile lets folders match too; DEMPRIF looks for its AREA1 folder this way.
  SearchError = search.First(name, dos::kAnyFile);
  return SearchError == 0;
}

bool TargetExists(std::string_view name) {
  if (FileExists(name)) return true;
  if (SearchError != dos::kFileNotFound && SearchError != dos::kNoMoreFiles)
    dos::RunTimeError(SearchError, "search", name);
  return false;
}

std::string NumberText(int32_t value) { return std::to_string(value); }

std::string ZeroPadNumber(int32_t value, uint8_t width) {
  std::string s = NumberText(value);
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

std::string UpperText(std::string_view s) { return dos::UpCase(Cut255(std::string(s))); }

void RefuseSpecialSource(std::string_view name) {
  if (int error = dos::CheckSpecialFile(name)) dos::RunTimeError(error, "open", name);
}

std::string ConfigFileName(std::string_view name) {
  return ConfigFileName(SystemPath, NodeNumber, name, [](const std::string& n) { return FileExists(n); });
}

size_t SwitchPosition(std::string_view argument, std::string_view upper_switch) {
  return UpperText(argument).find(upper_switch);
}

std::string FindSwitch(std::string_view upper_switch) {
  for (int i = 1; i <= dos::ParamCount(); ++i) {
    std::string p = dos::ParamStr(i);
    size_t pos = SwitchPosition(p, upper_switch);
    if (pos != std::string::npos) return Cut255(p.substr(pos + upper_switch.size()));
  }
  return {};
}

std::string TrimTrailing(std::string_view s) { return Cut255(std::string(TrimmedTrailing(s))); }
std::string TrimLeading(std::string_view s) { return Cut255(std::string(TrimmedLeading(s))); }

std::string AddBackslash(std::string_view s) {
  // Text that is empty after trimming stays empty, which DEMPRIF takes as no directory.
  std::string t = TrimTrailing(s);
  // At 255 characters the text is full; the backslash cannot be added.
  if (!t.empty() && t.back() != '\\' && t.size() < 255) t.push_back('\\');
  return t;
}

std::string RemoveBackslash(std::string_view s) {
  if (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return Cut255(std::string(s));
}

std::string WithBackslash(std::string_view s) {
  std::string t = Cut255(std::string(s));
  if ((t.empty() || t.back() != '\\') && t.size() < 255) t.push_back('\\');
  return t;
}

uint16_t PackDate(uint16_t year, uint16_t month, uint16_t day) {
  if (!ValidDate(year, month, day) || year < 1980 || year > 2107) return 0xFFFF;
  // Month and day count from 0, unlike in PackDosDateTime: 15 March 2024 gives 44*512 + 2*32 + 14
  // = 22606. The highest date gives 65406, so 0xFFFF stays free to mean invalid.
  return static_cast<uint16_t>(((year - 1980) << 9) + ((month - 1) << 5) + (day - 1));
}

uint16_t PackedToday() {
  dos::DateTime now = dos::Now();
  return PackDate(static_cast<uint16_t>(now.year), static_cast<uint16_t>(now.month),
                  static_cast<uint16_t>(now.day));
}

std::string FileListName(const ConfigRecord& config, uint16_t area) {
  std::string d = NumberText((area - 1) / 100 + 1);
  std::string n = ZeroPadNumber(area, 3).substr(0, 3);
  return Cut255(FileBasePath(config) + "AREA" + d + "\\FILE" + n + ".BBS");
}

std::string FileListName(uint16_t area) { return FileListName(SystemConfig, area); }

}  // namespace qlx
