// The RBBS-PC sources of the file base: the area lines of DIR.CAT and the
// fixed columns of the master file directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/config.h"
#include <vector>

#include "filelists/file_list.h"

namespace qlx {

inline constexpr size_t kLidxLineLength = 60;
inline constexpr size_t kDirCatLineLength = 255;

// A LIDX.DEF line (read to kLidxLineLength) as a directory of the tables:
// trailing blanks dropped, upper case, with its backslash, at most 60
// characters; leading blanks stay. Empty for a line that names none.
std::string LidxDirectory(std::string_view line);

// A DIR.CAT line is three quoted fields separated by commas ("UTIL","12",
// "Utilities"); the line is cut at its first commas and quotes rather than
// parsed, so only lines of that form yield a number and a name.
struct DirCatEntry {
  std::string number_text;
  std::string name;
};
DirCatEntry CutDirCatLine(std::string_view line);

// A master directory line: five fields of fixed width, each ending early
// where the line does; what follows column 79 is passed over.
inline constexpr size_t kMasterLineLength = 79;
inline constexpr size_t kMasterBufferSize = 4096;

// The fields are views into the line: it must outlive them.
struct MasterDirectoryLine {
  std::string_view name;         // columns  1-12
  std::string_view size;         // columns 13-21, right-aligned digits
  std::string_view date;         // columns 22-31, mm-dd-yy in 24-31
  std::string_view description;  // columns 32-76, the text from column 34
  std::string_view category;     // columns 77-79, taken as read
};
MasterDirectoryLine SplitMasterDirectoryLine(std::string_view line);

// Lines of the directory's own bookkeeping carry "\FMS" (upper case) in
// the name field and list no file.
bool IsBookkeepingLine(const MasterDirectoryLine& line);

// The packed date of the mm-dd-yy columns, 0xFFFF when they hold no valid
// date or the line ends before the year's last digit. Years 80-99 are
// 1980-1999 and 00-79 are 2000-2079.
uint16_t MasterDirectoryDate(std::string_view date_field);

// Name, size, date and description of the line into the record; its
// fixed fields stay as they are.
void FillFileListRecord(const MasterDirectoryLine& line, FileListRecord& record);

// Where a line's record goes: the file list of its category when that is
// an area number, else FILE<category>.QLX in the file base directory, to
// be renamed by the system operator.
struct CategoryTarget {
  std::string path;
  bool is_area = false;
};
CategoryTarget TargetFileList(const ConfigRecord& config, std::string_view category);
CategoryTarget TargetFileList(std::string_view category);

// TargetFileList for line after line: the areas' file list names are made
// once each, when first named (a master directory names the same few
// hundred lists again and again).
class FileListTargets {
 public:
  // Valid until the next call.
  const CategoryTarget& For(std::string_view category);

 private:
  std::vector<CategoryTarget> areas_;  // by area number; an empty path: not named yet
  CategoryTarget other_;
};

}  // namespace qlx
