// The file lists of the file base: one record file per file area (1 to
// 400) with a FileListRecord for every file the area offers, and the import
// that fills an area's file list from a text list of the FILES.BBS kind.
//
// Where a file list lies: FileListName(area) (common/routines.h), that is
// FileBasePath + AREA<(area - 1) div 100 + 1>\FILE<area, three digits>.BBS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/converter.h"
#include "common/diagnostics.h"
#include "common/record.h"
#include "platform/file.h"

namespace qlx {

// One file of an area's file list, 110 bytes, no header in the file.
struct FileListRecord {
  Text<12> FileName;     //   0  name and extension as the directory holds it
  Text<50> Description;  //  13  one-line description, may be empty
  LongInt FileSize;      //  64  size in bytes (0 for a file that is offline)
  Word FileDate;         //  68  packed date (day and month from 0), 0xFFFF if invalid
  Byte Reserved70;       //  70  always 0
  Byte Reserved71;       //  71  always 0
  Text<35> Uploader;     //  72  "Sysop"
  Word Reserved108;      // 108  always 0
};
static_assert(sizeof(FileListRecord) == 110);
static_assert(offsetof(FileListRecord, Description) == 13);
static_assert(offsetof(FileListRecord, FileSize) == 64);
static_assert(offsetof(FileListRecord, FileDate) == 68);
static_assert(offsetof(FileListRecord, Uploader) == 72);
static_assert(offsetof(FileListRecord, Reserved108) == 108);

inline constexpr size_t kFileListRecordSize = sizeof(FileListRecord);
inline constexpr std::string_view kFileListUploader = "Sysop";

// The one record buffer of a run with its fixed fields set: the reserved
// fields 0 and Uploader "Sysop"; every other byte 0.
FileListRecord NewFileListRecord();

// FileBasePath + AREA1 .. AREA<count>: the folders of the file lists of
// areas 1-100, 101-200 and so on.
std::vector<std::string> AreaDirectories(const ConfigRecord& config, int count = 4);

// Makes AreaDirectories of the run's configuration, in this order,
// wherever nothing of that name exists yet (a plain file of the name
// counts as existing). A failed creation ends the run with the run-time
// error.
void CreateAreaDirectories(int count = 4);

// The file entry of one line of a text list of the FILES.BBS kind: the
// name in columns 1 to 12 up to the first blank there, the description from
// column `description_start` (counted from 1), at most 50 characters,
// untrimmed. Lines that are empty or start below "!", above "~" or with "-"
// hold no entry (false).
inline constexpr uint8_t kFilesBbsDescriptionStart = 14;
inline constexpr uint8_t kSfFilesDescriptionStart = 34;
struct TextListEntry {
  std::string_view name;
  std::string_view description;
};
bool ReadTextListEntry(std::string_view line, uint8_t description_start, TextListEntry& entry);

// A name that reaches into another directory (a path separator or a drive
// colon) is no file of the list's directory.
bool IsPlainName(std::string_view name);

// The FileSize and FileDate that a found file gets from its directory
// entry's size and DOS date-time.
int32_t FileSizeOf(uint32_t size);
uint16_t PackedDateOf(uint32_t dos_date_time);

// How ImportTextFileList treats a file list that cannot be created (the
// area's file list held by another program, a missing area directory).
// The default tries once and ends the run with the run-time error.
struct ListCreation {
  dos::Retry retry{1, 500, dos::Retry::On::kAnyError};
  // When every try failed: false ends the run with the run-time error of
  // the last try; true makes ImportTextFileList return that error.
  bool return_when_spent = false;
};

// Reads the text list `list_file` and writes the file list of
// `area_number` anew (a former file list of the area is replaced).
//
// Each line is one file entry: the name in columns 1 to 12, ending at the
// first blank there, the description from column `description_start`
// (counted from 1, 14 in an ordinary FILES.BBS), at most 50 characters,
// untrimmed. Lines that are empty or start below "!", above "~" or with
// "-" are passed over; a line ends at CR, CR LF or a lone LF, 0x1A ends
// the list, and only the first 255 characters of a line count.
//
// Each name is looked up without regard to case in `files_directory` (a
// directory text ending in a backslash), finding ordinary and read-only
// files but not hidden files or directories; a wildcard name takes the
// first match. A found file gives its name as stored, its size and the date
// of its time stamp. A name that is not found yields no record, or with
// `keep_missing` a record with the listed name, size 0 and today's date.
// A name holding a path separator or a drive colon never names a file of
// the directory: it counts as not found.
//
// The caller has checked that the list exists, that the area number lies
// in 1..400 and that the area's directory exists. Prints nothing; both
// files are closed on return. Returns 0, or the DOS error of the last
// failed creation of the file list when `creation` asks for it (nothing is
// written then). Every other file error ends the run with the run-time
// error; what was written stays on disk.
//
// With a `tally` made by FileListTally(keep_missing), every line read is
// counted in it: written, or passed over with its reason.
int ImportTextFileList(std::string_view list_file, std::string_view files_directory, uint16_t area_number,
                       uint8_t description_start, bool keep_missing, const ListCreation& creation = {},
                       Tally* tally = nullptr);

// The summary clause of a run's imports: "N lines read, N files written,
// N passed over (no file entry: N, not found: N)"; with `keep_missing`
// "N files written, N passed over (no file entry: N)", the files not found
// written as offline ones.
Tally FileListTally(bool keep_missing);

// That clause as a run over the list would make it, from the list's and
// the files folder's Linux paths (the folder ending in a separator).
SourceCount CountTextListEntries(const std::string& list, const std::string& files_directory,
                                 uint8_t description_start, bool keep_missing);

}  // namespace qlx
