// GRINTAL: an RBBS-PC master file directory into the areas' file lists.
// Every line becomes one record appended to the file list of its category;
// a category that is no area number goes to FILE<category>.QLX in the file
// base directory. Values come from the line alone: the listed files are not
// looked for on disk.
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/extending.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "filebases/busy_files.h"
#include "filebases/converters.h"
#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "filelists/file_list.h"
#include "filelists/list_programs.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "Format...",
    "GRINTAL <MASTER.DIR>",
    "eg. GRINTAL C:\\RBBS\\MASTER90.DIR",
};

// Any line may go to any area's file list or to a FILE<category>.QLX, so
// none of the file lists that are there may be the master directory: a
// run that would extend its own source is refused before it writes.
void CheckFileLists(const std::string& master_name) {
  RunSources sources;
  sources.Add(master_name);
  for (uint16_t area = 1; area <= kFileAreaCount; ++area) sources.CheckTarget(FileListName(area));
  const std::string pattern = FileBasePath() + "FILE*.QLX";
  dos::DirSearch search;
  int error = search.First(pattern, dos::kAnyFile);
  for (; error == 0; error = search.Next()) sources.CheckTarget(FileBasePath() + search.Found().name);
  // A list the search failed to show would go unchecked: only the end of
  // the matches may end it.
  if (error != dos::kFileNotFound && error != dos::kNoMoreFiles) dos::RunTimeError(error, "search", pattern);
}

// Opens the list behind its last whole record, or creates it where none
// stands; true when it is new. Another run may make the list at the same
// moment: a list found there on creating is appended to, never created
// over. Nearly every line goes to a list that is there and free, which one
// open finds; only when that fails does a search decide, as for a new list
// (a list held by another program is then waited for).
bool OpenFileList(dos::RecordWriter<FileListRecord>& list, const ListTarget& list_target) {
  const std::string& path = list_target.target.path;
  const int error = list.TryOpen(*list_target.folder, list_target.name);
  if (error == dos::kPathNotFound) dos::RunTimeError(error, "open", path);
  if (error != 0) {
    if (TargetExists(path)) {
      list.Open(path, kBusy);
    } else if (list.CreateNewOrOpen(path, kBusy)) {
      return true;
    }
  }
  StartBehindLastWholeRecord(list);
  return false;
}

int Main() {
  dos::ClearScreen();
  Say("RBBS MASTER.DIR to Quilex Files Converter V" + VersionText());
  dos::ConsoleWriteLine();
  if (dos::ParamCount() != 1) {
    SayUsage(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }
  if (!FileBaseFound()) return 0;
  const std::string master_name = dos::ParamStr(1);
  CheckFileLists(master_name);
  CreateAreaDirectories();
  Say("Creating FILESXXX.QLX from " + master_name);

  Tally lines(kGrintalClauses[0]);
  if (!FileExists(master_name)) {
    ReportNothingConverted(NotFound("master directory", master_name, SearchError));
  } else {
    FileListRecord record = NewFileListRecord();
    dos::TextFile master(kMasterBufferSize);
    master.Open(master_name);
    dos::RecordWriter<FileListRecord> list;
    FileListTargets targets;
    std::string text;
    // Lines of one category need not stand together, and another program
    // may use a file list meanwhile: each line opens and closes its own.
    while (!master.AtEnd()) {
      master.ReadLine(text, kMasterLineLength);
      MasterDirectoryLine line = SplitMasterDirectoryLine(text);
      lines.Read();
      if (IsBookkeepingLine(line)) {
        lines.PassedOver(kBookkeeping);
        continue;
      }
      FillFileListRecord(line, record);
      const ListTarget& list_target = targets.For(line.category);
      const CategoryTarget& target = list_target.target;
      if (OpenFileList(list, list_target)) {
        Say("Creating " + target.path);
        if (!target.is_area) Say("This File MUST be renamed later to a Valid File List");
      }
      list.Write(record);
      list.Close();
      lines.Written();
    }
    master.Close();
  }
  Say("Finished Conversion");
  ReportSummary({lines});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"grintal", kUsage}, Main); }
