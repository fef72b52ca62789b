/*
 * Turns command line arguments into one area's file list, with the checks of area number, column
 * and folders that come before it. ConvertFilesBbs refuses a wrong argument count, area number,
 * file base folder, description column or source list in that order, reporting that nothing was
 * converted and returning 0. Once these pass and the target is known not to be the source,
 * ImportTextFileList replaces the area's list and its tally becomes the summary.
 */
#include "filelists/list_programs.h"

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "filelists/file_list.h"
#include "platform/console.h"
#include "platform/number.h"
#include "platform/system.h"

namespace qlx {
namespace {

constexpr int32_t kFirstDescriptionColumn = 14;
constexpr int32_t kLastDescriptionColumn = 60;
constexpr uint8_t kDefaultDescriptionColumn = kFilesBbsDescriptionStart;

}  // namespace

void RefuseAreaNumber(std::string_view text) {
  dos::ConsoleWriteLine("File Area Number MUST be from 1 to 400.");
  ReportNothingConverted("area number not from 1 to 400: " + std::string(text));
}

std::optional<uint8_t> ReadDescriptionColumn(std::string_view text) {
  std::optional<int32_t> column = dos::ParseNumber(text);
  // The upper bound of 60 lets the column fit a byte, so the cast loses nothing.
  if (!column || *column < kFirstDescriptionColumn || *column > kLastDescriptionColumn) return std::nullopt;
  return static_cast<uint8_t>(*column);
}

std::optional<uint16_t> ReadAreaNumber(std::string_view text) {
  std::optional<int32_t> n = dos::ParseNumber(text);
  // The range is tested before narrowing: 65537 cast first would wrap to area 1.
  if (!n || *n < kFirstArea || *n > kLastArea) return std::nullopt;
  return static_cast<uint16_t>(*n);
}

bool FileBaseFound() {
  if (FileExists(RemoveBackslash(FileBasePath()))) return true;
  Say("Can Not find filebase path");
  ReportNothingConverted(NotFound("file base folder", RemoveBackslash(FileBasePath()), SearchError));
  return false;
}

void CheckFileListTarget(std::string_view list_file, uint16_t area_number) {
  RunSources sources;
  sources.Add(list_file);
  sources.CheckTarget(FileListName(area_number));
}

int ConvertFilesBbs(const FilesBbsConverter& converter) {
  dos::ClearScreen();
  Say(std::string(converter.banner) + VersionText());
  dos::ConsoleWriteLine();

  int arguments = dos::ParamCount();
  if (arguments < 2 || arguments > 3) {
    SayUsage(converter.usage);
    ReportNothingConverted(WrongArgumentCount("2 or 3"));
    return 0;
  }

  std::string list_directory = dos::ParamStr(1);
  std::optional<uint16_t> area_number = ReadAreaNumber(dos::ParamStr(2));
  if (!area_number) {
    RefuseAreaNumber(dos::ParamStr(2));
    return 0;
  }

  if (!FileBaseFound()) return 0;
  // Needs the base folder just checked, since a failed creation ends the run. The folders stay
  // even when a later check refuses the run.
  CreateAreaDirectories();

  // The list name is appended directly below, and the import also expects a final backslash.
  list_directory = WithBackslash(list_directory);

  uint8_t description_start = kDefaultDescriptionColumn;
  if (arguments == 3) {
    std::optional<uint8_t> column = ReadDescriptionColumn(dos::ParamStr(3));
    if (!column) {
      Say("Invalid Description starting pos.");
      Say("Must be from 14 to 60.");
      ReportNothingConverted("description column not from 14 to 60: " + dos::ParamStr(3));
      return 0;
    }
    description_start = *column;
  }

  std::string list_file = list_directory + "FILES.BBS";
  if (!FileExists(list_file)) {
    Say("FILES.BBS Not Found");
    ReportNothingConverted(NotFound("FILES.BBS", list_file, SearchError));
    return 0;
  }
  // Must precede the import, which would overwrite its own source if both were one file.
  CheckFileListTarget(list_file, *area_number);

  Say("Converting " + list_file + " to Area " + NumberText(*area_number));
  // Takes the same keep_missing as the import, so that the clause fits how missing files are
  // counted.
  Tally lines = FileListTally(converter.keep_missing);
  // With the default creation a failure ends the run, so the result can only be 0 here.
  ImportTextFileList(list_file, list_directory, *area_number, description_start, converter.keep_missing, {},
                     &lines);
  Say("Finished Conversion");
  ReportSummary({lines});
  return 0;
}

}  // namespace qlx
