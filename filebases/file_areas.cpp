/*
 * Builds the blank records that fill table slots without a definition, and cuts directory texts to
 * the length their field holds.
 */
#include "filebases/file_areas.h"

namespace qlx {

FileAreaRecord EmptyAreaRecord(uint16_t area_number) {
  // Zeroing the whole record first covers the flags and reserved bytes, which nothing below sets.
  FileAreaRecord area = ZeroRecord<FileAreaRecord>();
  area.AreaName.set_zero_filled("");
  area.MarkChar = kMarkChar;
  area.AreaNumber = area_number;
  area.PathNumber = 1;
  area.AreaSecurity = 0;
  area.SysopSecurity = kEmptyAreaSysopSecurity;
  return area;
}

FilePathRecord EmptyPathRecord(uint16_t path_area) {
  FilePathRecord path = ZeroRecord<FilePathRecord>();
  path.DirectoryPath.set_zero_filled("");
  path.PathSecurity = 0;
  path.PathArea = path_area;
  return path;
}

std::string DirectoryPathText(std::string_view directory) {
  return std::string(directory.substr(0, kDirectoryPathLength));
}

}  // namespace qlx
