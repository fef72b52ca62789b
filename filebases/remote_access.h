// The Remote Access table of file areas, FILES.RA: one 126-byte record per
// area in area order, no header. Only the fields below are read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/record.h"
#include "filebases/file_areas.h"

namespace qlx {

struct RaFileAreaRecord {
  Text<30> AreaName;       //   0  the area's name
  Bytes<1> Unread31;       //  31
  Text<40> AreaDirectory;  //  32  holds the area's files and its FILES.BBS
  Bytes<41> Unread73;      //  73
  Word AreaSecurity;       // 114  security level of the area
  Bytes<4> AreaFlags;      // 116  32 flags that go with it
  Word SysopSecurity;      // 120  second security level
  Bytes<4> SysopFlags;     // 122  32 flags that go with it
};
static_assert(sizeof(RaFileAreaRecord) == 126);
static_assert(offsetof(RaFileAreaRecord, AreaDirectory) == 32);
static_assert(offsetof(RaFileAreaRecord, AreaSecurity) == 114);
static_assert(offsetof(RaFileAreaRecord, AreaFlags) == 116);
static_assert(offsetof(RaFileAreaRecord, SysopSecurity) == 120);
static_assert(offsetof(RaFileAreaRecord, SysopFlags) == 122);

// Areas 1 to 200, whose file lists lie in AREA1 and AREA2: a longer
// FILES.RA is read as its first 200 records.
inline constexpr uint16_t kRaAreaCount = 200;
// The AREAn folders of their file lists, 100 areas each.
inline constexpr int kRaAreaFolders = 2;

// Area n of FILES.RA into its FILEPATH.QLX record: the directory as the
// tables keep it (trimmed, upper case, with its backslash, at most 60
// characters, empty when it does not exist) and the area's security.
void FillPathFromRa(const RaFileAreaRecord& ra, uint16_t n, FilePathRecord& path);

// Area n of FILES.RA into its FILES.QLX record: the trimmed name, numbers
// n, and both security levels with their flags.
void FillAreaFromRa(const RaFileAreaRecord& ra, uint16_t n, FileAreaRecord& area);

}  // namespace qlx
