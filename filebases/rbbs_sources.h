// The RBBS-PC sources of the file base: the area lines of DIR.CAT and the
// fixed columns of the master file directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/config.h"
#include "filelists/file_list.h"
#include "platform/file.h"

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

// A file list as a run opens it line after line: its target, and the kept
// folder and the name in it that open it as its path would, without the
// path resolved each time.
struct ListTarget {
  CategoryTarget target;
  dos::Folder* folder = nullptr;
  std::string name;
};

// TargetFileList for line after line: each category code's list is made
// once, when the code first comes (a master directory names the same few
// hundred lists again and again), and opened through the folder it lies
// in, one for all the lists there.
class FileListTargets {
 public:
  // Valid for the object's life.
  const ListTarget& For(std::string_view category);

 private:
  const ListTarget& Made(std::string_view category);
  dos::Folder& FolderOf(std::string_view text);

  // By the code's bytes and length (codes of up to three characters, a
  // master directory's column), then by area number for the codes that
  // name one ("7", "007" and " 7" name one list).
  std::unordered_map<uint32_t, const ListTarget*> by_code_;
  std::vector<std::unique_ptr<ListTarget>> areas_;
  std::vector<std::unique_ptr<ListTarget>> others_;
  std::vector<std::pair<std::string, std::unique_ptr<dos::Folder>>> folders_;
  ListTarget longer_;  // a longer code's, made anew each time
};

}  // namespace qlx
