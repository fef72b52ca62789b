/*
 * Turns one FILES.RA record into the two table records of area n, which point at each other
 * through that number. Fields not assigned here keep what the caller left in them.
 */
#include "filebases/remote_access.h"

#include <string>

#include "common/routines.h"

namespace qlx {

void FillPathFromRa(const RaFileAreaRecord& ra, uint16_t n, FilePathRecord& path) {
  std::string directory =
      DirectoryPathText(AddBackslash(UpperText(TrimTrailing(TrimLeading(ra.AreaDirectory.str())))));
  // The lookup goes without the closing backslash, but the stored text keeps it.
  path.DirectoryPath.set_zero_filled(FileExists(RemoveBackslash(directory)) ? directory : std::string());
  path.PathSecurity = ra.AreaSecurity;
  path.PathFlags = ra.AreaFlags;
  path.PathArea = n;
}

void FillAreaFromRa(const RaFileAreaRecord& ra, uint16_t n, FileAreaRecord& area) {
  area.AreaName.set_zero_filled(TrimTrailing(ra.AreaName.str()));
  area.AreaNumber = n;
  area.PathNumber = n;
  area.AreaSecurity = ra.AreaSecurity;
  area.AreaFlags = ra.AreaFlags;
  area.SysopSecurity = ra.SysopSecurity;
  area.SysopFlags = ra.SysopFlags;
}

}  // namespace qlx
