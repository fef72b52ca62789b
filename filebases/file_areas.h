// The file area tables of the system directory: FILEPATH.QLX, the table of
// file directories, and FILES.QLX, the 400 file areas with their names,
// numbers and security. Both are record files without a header, created
// anew by every run that writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/record.h"

namespace qlx {

inline constexpr uint16_t kFileAreaCount = 400;
inline constexpr std::string_view kFilePathFileName = "FILEPATH.QLX";
inline constexpr std::string_view kFileAreaFileName = "FILES.QLX";
inline constexpr size_t kDirectoryPathLength = 60;

// One directory of files, 79 bytes. An empty DirectoryPath marks a place
// holder.
struct FilePathRecord {
  Text<60> DirectoryPath;  //  0  upper case, ending in a backslash, or empty
  Word PathSecurity;       // 61  security level that goes with the directory
  Bytes<4> PathFlags;      // 63  32 flags that go with PathSecurity
  Word PathArea;           // 67  number of a file area
  Byte Reserved69;         // 69  0
  Bytes<8> Reserved70;     // 70  eight zero bytes
  Byte Reserved78;         // 78  0
};
static_assert(sizeof(FilePathRecord) == 79);
static_assert(offsetof(FilePathRecord, PathSecurity) == 61);
static_assert(offsetof(FilePathRecord, PathFlags) == 63);
static_assert(offsetof(FilePathRecord, PathArea) == 67);
static_assert(offsetof(FilePathRecord, Reserved70) == 70);
static_assert(offsetof(FilePathRecord, Reserved78) == 78);

// One file area, 54 bytes; record k (from 0) of FILES.QLX is area k + 1.
struct FileAreaRecord {
  Text<30> AreaName;    //  0  empty for an area without definition
  Byte Reserved31;      // 31  0
  Byte Reserved32;      // 32  0
  Char MarkChar;        // 33  "*"
  Word AreaNumber;      // 34  1 to 400, the record's position from 1
  Word PathNumber;      // 36  a FILEPATH.QLX record, counted from 1
  Word Reserved38;      // 38  0
  Word Reserved40;      // 40  0
  Word AreaSecurity;    // 42  security level of the area
  Bytes<4> AreaFlags;   // 44  32 flags that go with AreaSecurity
  Word SysopSecurity;   // 48  second security level of the area
  Bytes<4> SysopFlags;  // 50  32 flags that go with SysopSecurity
};
static_assert(sizeof(FileAreaRecord) == 54);
static_assert(offsetof(FileAreaRecord, MarkChar) == 33);
static_assert(offsetof(FileAreaRecord, AreaNumber) == 34);
static_assert(offsetof(FileAreaRecord, PathNumber) == 36);
static_assert(offsetof(FileAreaRecord, AreaSecurity) == 42);
static_assert(offsetof(FileAreaRecord, AreaFlags) == 44);
static_assert(offsetof(FileAreaRecord, SysopSecurity) == 48);
static_assert(offsetof(FileAreaRecord, SysopFlags) == 50);

inline constexpr char kMarkChar = '*';
inline constexpr uint16_t kEmptyAreaSysopSecurity = 1000;

// The area without definition: no name, path 1, security 0, sysop
// security 1000, every flag and reserved byte 0.
FileAreaRecord EmptyAreaRecord(uint16_t area_number);

// The place holder of FILEPATH.QLX: no directory, security 0, no flags.
FilePathRecord EmptyPathRecord(uint16_t path_area);

// A directory text as the tables hold it: at most 60 characters.
std::string DirectoryPathText(std::string_view directory);

}  // namespace qlx
