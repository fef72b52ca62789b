// DEMPRIF: a Remote Access file base into the file area tables and the
// areas' file lists. Three passes over FILES.RA, one per target: the
// directories (FILEPATH.QLX), the areas (FILES.QLX), the file lists from
// each area's FILES.BBS. Area n is the n-th record of FILES.RA.
#include <bitset>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "common/startup.h"
#include "filebases/busy_files.h"
#include "filebases/converters.h"
#include "filebases/file_areas.h"
#include "filebases/remote_access.h"
#include "filelists/file_list.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "Format...",
    "DEMPRIF <RAPATH>",
};

constexpr uint8_t kDefaultDescriptionStart = 14;
constexpr uint8_t kLastDescriptionStart = 255;

// The column typed at the prompt; nothing typed gives 14, and a number
// outside the columns 14 to 255 the nearest of them.
uint8_t AskDescriptionStart() {
  dos::ConsoleWrite(std::string(kBullet) + "Please Enter Description Starting Position (14) : ");
  int32_t typed = kDefaultDescriptionStart;
  if (!dos::ConsoleReadNumber(typed)) typed = kDefaultDescriptionStart;
  if (typed < kDefaultDescriptionStart) return kDefaultDescriptionStart;
  if (typed > kLastDescriptionStart) return kLastDescriptionStart;
  return static_cast<uint8_t>(typed);
}

bool MoreAreas(const dos::RecordReader<RaFileAreaRecord>& ra_file, uint16_t n) {
  return n <= kRaAreaCount && !ra_file.AtEnd();
}

// Counts the area and, unless it is an unused slot (no name, no
// directory), says on standard error why it has no file list: the reason,
// then `detail`.
void PassOverArea(Tally& areas, uint16_t n, AreaPassedOver reason, std::string_view detail = {}) {
  areas.PassedOver(reason);
  if (reason == kUnused) return;
  ReportNotDone("area " + NumberText(n) + " passed over",
                std::string(areas.reason(reason)) + std::string(detail));
}

// The area's FILES.BBS was not found (SearchError tells how): the reason,
// and where on Linux the search stopped.
void PassOverListless(Tally& areas, uint16_t n, const std::string& directory, const std::string& list_file) {
  if (SearchError != dos::kFileNotFound && SearchError != dos::kPathNotFound &&
      SearchError != dos::kNoMoreFiles) {
    PassOverArea(areas, n, kSearchFailed,
                 " (DOS error " + NumberText(SearchError) + "): " + dos::WithLinuxPath(list_file));
    return;
  }
  const dos::LinuxPath where = dos::LocateOnLinux(list_file);
  switch (where.state) {
    case dos::PathState::kDriveUnmapped:
      PassOverArea(areas, n, kDriveNotMapped, ": " + directory + " (" + where.text + ")");
      break;
    case dos::PathState::kFolderMissing:
    case dos::PathState::kNoDosName:
      PassOverArea(areas, n, kDirectoryNotFound, ": " + directory + " (" + where.text + ")");
      break;
    default:
      PassOverArea(areas, n, kNoFilesBbs, ": " + dos::WithLinuxPath(list_file));
      break;
  }
}

// FILES.RA and every area's FILES.BBS are the run's sources, and no table
// or file list it writes may be one of them: all are known once FILES.RA
// is read, so a run that would is refused before anything is written. Only
// whole records are looked at: a partial one ends pass 1 as it always did.
void CheckTargets(dos::RecordReader<RaFileAreaRecord>& ra_file, const std::string& ra_name) {
  RunSources sources;
  sources.Add(ra_name);
  std::bitset<kRaAreaCount + 1> listed;
  RaFileAreaRecord ra;
  const uint64_t whole_records = ra_file.Size() / sizeof ra;
  for (uint16_t n = 1; n <= kRaAreaCount && n <= whole_records; ++n) {
    ra_file.Read(ra);
    const std::string directory = ListedAreaDirectory(ra).directory;
    listed[n] = !directory.empty() && sources.Add(directory + std::string(kTextListName));
  }
  ra_file.Seek(0);
  sources.CheckTarget(SystemPath + std::string(kFilePathFileName));
  sources.CheckTarget(SystemPath + std::string(kFileAreaFileName));
  for (uint16_t n = 1; n <= kRaAreaCount; ++n)
    if (listed[n]) sources.CheckTarget(FileListName(n));
}

int Main() {
  dos::ClearScreen();
  Say("Remote Access to Quilex Files Converter V" + VersionText());
  dos::ConsoleWriteLine();
  if (dos::ParamCount() != 1) {
    SayUsage(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }
  if (!FileExists(RemoveBackslash(FileBasePath()))) {
    Say("Could Not Find the FileBase Path");
    ReportNothingConverted(NotFound("file base folder", RemoveBackslash(FileBasePath()), SearchError));
    return 0;
  }
  CreateAreaDirectories(kRaAreaFolders);
  const std::string ra_name = WithBackslash(dos::ParamStr(1)) + "FILES.RA";

  dos::RecordReader<RaFileAreaRecord> ra_file;
  RefuseSpecialSource(ra_name);  // not to be taken for a missing one
  if (int error = ra_file.TryOpen(ra_name)) {
    dos::ConsoleWriteLine("Can Not Locate FILES.RA");
    ReportNothingConverted(NotOpened("FILES.RA", error, ra_name));
    return 0;
  }
  CheckTargets(ra_file, ra_name);
  dos::RecordWriter<FilePathRecord> paths;
  if (int error = paths.TryCreate(SystemPath + std::string(kFilePathFileName))) {
    dos::ConsoleWriteLine("Can Not Create FILEPATH.QLX");
    ReportNothingConverted(NotCreated("FILEPATH.QLX", error, SystemPath + std::string(kFilePathFileName)));
    return 0;
  }
  RaFileAreaRecord ra;

  // Pass 1: a directory per area, then place holders numbered 201 to 400.
  Say("Creating FILEPATH.QLX from FILES.RA");
  FilePathRecord path = EmptyPathRecord(1);
  for (uint16_t n = 1; MoreAreas(ra_file, n); ++n) {
    ra_file.Read(ra);
    FillPathFromRa(ra, n, path);
    paths.Write(path);
  }
  for (uint16_t k = kRaAreaCount + 1; k <= kFileAreaCount; ++k) paths.Write(EmptyPathRecord(k));
  paths.Close();

  // Pass 2: always 200 areas; a shorter FILES.RA ends the run when its
  // end is read.
  Say("Creating FILES.QLX from FILES.RA");
  dos::RecordWriter<FileAreaRecord> areas;
  areas.Create(SystemPath + std::string(kFileAreaFileName));
  ra_file.Seek(0);
  FileAreaRecord area = EmptyAreaRecord(1);
  for (uint16_t n = 1; n <= kRaAreaCount; ++n) {
    ra_file.Read(ra);
    FillAreaFromRa(ra, n, area);
    areas.Write(area);
  }
  for (uint16_t k = kRaAreaCount + 1; k <= kFileAreaCount; ++k) areas.Write(EmptyAreaRecord(k));
  areas.Close();

  // Pass 3: the file list of every named area whose directory holds a
  // FILES.BBS, found in the directory as FILES.RA writes it.
  Say("Creating FILESXXX.QLX from FILES.BBS and FILES.RA");
  const uint8_t description_start = AskDescriptionStart();
  const ListCreation creation{kListCreationRetry, false};
  Tally lists(kDemprifClauses[0]);
  Tally lines(kDemprifClauses[1]);
  ra_file.Seek(0);
  for (uint16_t n = 1; MoreAreas(ra_file, n); ++n) {
    ra_file.Read(ra);
    lists.Read();
    const auto [directory, passed_over] = ListedAreaDirectory(ra);
    if (passed_over) {
      PassOverArea(lists, n, *passed_over);
      continue;
    }
    const std::string list_file = directory + std::string(kTextListName);
    if (!FileExists(list_file)) {
      PassOverListless(lists, n, directory, list_file);
      continue;
    }
    ImportTextFileList(list_file, directory, n, description_start, false, creation, &lines);
    lists.Written();
  }
  ra_file.Close();
  Say("Finished Conversion");
  ReportSummary({lists, lines});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"demprif", kUsage}, Main); }
