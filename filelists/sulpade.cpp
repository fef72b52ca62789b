// SULPADE: a Spitfire SFFILES.BBS becomes the file list of one file area.
// The listed files lie in the list's directory or in a directory of their
// own; descriptions begin at column 34.
#include <optional>
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "filelists/file_list.h"
#include "filelists/list_programs.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr uint8_t kDescriptionStart = kSfFilesDescriptionStart;

constexpr std::string_view kUsage[] = {
    "Format...",
    "SULPADE <Path to SFFILES.BBS> <File Area Number 1-400> [Files Path]",
    "",
    "If [Files Path] parameter is not there,",
    "then the files are extracted from the",
    "path of SFFILES.BBS",
};

// Each refusal returns 0, as a finished conversion does, so the exit code does not tell them
// apart. The checks all come before the import, so a refused run converts nothing.
int Main() {
  dos::ClearScreen();
  Say("SFFILES.BBS to FILEXXX.BBS Converter for Quilex V" + VersionText());
  dos::ConsoleWriteLine();

  int arguments = dos::ParamCount();
  if (arguments < 2 || arguments > 3) {
    SayUsage(kUsage);
    ReportNothingConverted(WrongArgumentCount("2 or 3"));
    return 0;
  }

  // The area number is read here but judged only after the files directory.
  std::string list_directory = dos::ParamStr(1);
  std::optional<uint16_t> area_number = ReadAreaNumber(dos::ParamStr(2));
  // Without a third argument the list's own directory serves for both: "C:\SF 12" looks for
  // C:\SF\SFFILES.BBS and for the listed files in C:\SF.
  std::string files_directory = arguments == 3 ? dos::ParamStr(3) : dos::ParamStr(1);

  // The search takes the directory's name without its final backslash; the backslash is put back
  // below, once the checks are done.
  if (!FileExists(RemoveBackslash(files_directory))) {
    Say(files_directory + " not found.");
    ReportNothingConverted(NotFound("files folder", RemoveBackslash(files_directory), SearchError));
    return 0;
  }
  // Past this point the optional holds a number, which the dereferences below rely on.
  if (!area_number) {
    RefuseAreaNumber(dos::ParamStr(2));
    return 0;
  }
  if (!FileBaseFound()) return 0;
  CreateAreaDirectories();

  // Both must end in a backslash before a file name is joined directly to them, as the next
  // statement does.
  list_directory = WithBackslash(list_directory);
  files_directory = WithBackslash(files_directory);

  std::string list_file = list_directory + "SFFILES.BBS";
  if (!FileExists(list_file)) {
    Say(list_file + " Not Found");
    ReportNothingConverted(NotFound("SFFILES.BBS", list_file, SearchError));
    return 0;
  }
  CheckFileListTarget(list_file, *area_number);

  Say("Converting " + list_file + " to Area " + NumberText(*area_number));
  Tally lines = FileListTally(false);
  // The first false leaves out listed files that are not there; lines is filled through the
  // pointer for the summary.
  ImportTextFileList(list_file, files_directory, *area_number, kDescriptionStart, false, {}, &lines);
  Say("Finished Conversion");
  ReportSummary({lines});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"sulpade", kUsage}, Main); }
