// Text, path, date and bit routines shared by every program. Texts are
// byte strings of code page 437, at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"
#include "platform/lanes.h"

namespace qlx {

inline constexpr int DaysInMonth[13] = {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Error code of the last directory search made by FileExists.
extern int SearchError;

bool BitIsSet(uint8_t bit, uint16_t value);
void SetBit(uint8_t bit, bool state, uint8_t& flags);
bool FileExists(std::string_view name);
// FileExists for a target that must never be created over: false only when
// the search finds no such file (2 or 18); a search that fails otherwise
// ends the run with the run-time error, so that no failure can make
// existing records look absent and be replaced.
bool TargetExists(std::string_view name);
// Ends the run with error 5 when a source names a special file (a FIFO, a
// device), which would never end or never open, before any target is
// touched; a missing source is left to the program's own message.
void RefuseSpecialSource(std::string_view name);
std::string ZeroPadNumber(int32_t value, uint8_t width);
std::string NumberText(int32_t value);
std::string UpperText(std::string_view s);
std::string ConfigFileName(std::string_view name);
std::string FindSwitch(std::string_view upper_switch);
// Where an argument holds the switch (given in upper case, found in any
// case), as FindSwitch reads each argument; npos where it holds none.
size_t SwitchPosition(std::string_view argument, std::string_view upper_switch);
// The node switch, "-N<node>", which any argument may hold.
inline constexpr std::string_view kNodeSwitch = "-N";
std::string TrimTrailing(std::string_view s);
std::string TrimLeading(std::string_view s);
// The same trimming as a view into s, for loops that copy the result into
// a record field anyway (inline: a record's fields are trimmed by the
// record).
inline std::string_view TrimmedTrailing(std::string_view s) {
  size_t n = s.size();
  // Fields padded with blanks end in long runs of them: a word at a time,
  // the last eight characters first.
  for (; n >= 8; n -= 8) {
    int blanks = dos::TopLanesEqual(dos::LoadLanes(s.data() + n - 8), ' ');
    if (blanks < 8) return s.substr(0, n - static_cast<size_t>(blanks));
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}
inline std::string_view TrimmedLeading(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}
std::string AddBackslash(std::string_view s);
std::string RemoveBackslash(std::string_view s);
// S with a backslash appended when it does not end in one; unlike
// AddBackslash nothing is trimmed (a directory as a command line types it).
std::string WithBackslash(std::string_view s);
inline bool ValidDate(uint16_t year, uint16_t month, uint16_t day) {
  if (month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth[month]) return false;
  if (month == 2 && day == 29 && year % 4 != 0) return false;
  return true;
}
uint16_t PackDate(uint16_t year, uint16_t month, uint16_t day);
// The packed date of the system's today: the date of the conversion run.
uint16_t PackedToday();
// FileBasePath + AREA<(area - 1) div 100 + 1>\\FILE<nnn>.BBS, of the
// configuration given or of the run's.
std::string FileListName(const ConfigRecord& config, uint16_t area);
std::string FileListName(uint16_t area);

// The DOS date-time of the parts, time word low and date word high:
// hour*2048 + minute*32 + second/2, (year-1980)*512 + month*32 + day, each
// in 16 bits. Callers keep the year within 1980 to 2107.
inline uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  auto time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  auto date = static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
  return (static_cast<uint32_t>(date) << 16) | time;
}

// A text cut to the 255 characters that a counted text holds.
std::string Cut255(std::string s);

}  // namespace qlx
