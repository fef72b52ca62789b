// Text, path, date and bit routines shared by every program. Texts are
// byte strings of code page 437, at most 255 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
std::string TrimTrailing(std::string_view s);
std::string TrimLeading(std::string_view s);
// The same trimming as a view into s, for loops that copy the result into
// a record field anyway.
std::string_view TrimmedTrailing(std::string_view s);
std::string_view TrimmedLeading(std::string_view s);
std::string AddBackslash(std::string_view s);
std::string RemoveBackslash(std::string_view s);
// S with a backslash appended when it does not end in one; unlike
// AddBackslash nothing is trimmed (a directory as a command line types it).
std::string WithBackslash(std::string_view s);
bool ValidDate(uint16_t year, uint16_t month, uint16_t day);
uint16_t PackDate(uint16_t year, uint16_t month, uint16_t day);
std::string FileListName(uint16_t area);

// The DOS date-time of the parts, time word low and date word high:
// hour*2048 + minute*32 + second/2, (year-1980)*512 + month*32 + day, each
// in 16 bits. Callers keep the year within 1980 to 2107.
uint32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);

// A text cut to the 255 characters that a counted text holds.
std::string Cut255(std::string s);

}  // namespace qlx
