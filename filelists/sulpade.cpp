// SULPADE: a Spitfire SFFILES.BBS becomes the file list of one file area.
// The listed files lie in the list's directory or in a directory of their
// own; descriptions begin at column 34.
#include <optional>
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "filelists/converter.h"
#include "filelists/file_list.h"
#include "platform/console.h"
#include "platform/system.h"

namespace {

constexpr uint8_t kDescriptionStart = qlx::kSfFilesDescriptionStart;

constexpr std::string_view kUsage[] = {
    "Format...",
    "SULPADE <Path to SFFILES.BBS> <File Area Number 1-400> [Files Path]",
    "",
    "If [Files Path] parameter is not there,",
    "then the files are extracted from the",
    "path of SFFILES.BBS",
};

int Main() {
  dos::ClearScreen();
  qlx::Say("SFFILES.BBS to FILEXXX.BBS Converter for Quilex V" + qlx::VersionText());
  dos::ConsoleWriteLine();

  int arguments = dos::ParamCount();
  if (arguments < 2 || arguments > 3) {
    qlx::SayUsage(kUsage);
    qlx::ReportNothingConverted(qlx::WrongArgumentCount("2 or 3"));
    return 0;
  }

  // The area number is read here but judged only after the files directory.
  std::string list_directory = dos::ParamStr(1);
  std::optional<uint16_t> area_number = qlx::ReadAreaNumber(dos::ParamStr(2));
  std::string files_directory = arguments == 3 ? dos::ParamStr(3) : dos::ParamStr(1);

  if (!qlx::FileExists(qlx::RemoveBackslash(files_directory))) {
    qlx::Say(files_directory + " not found.");
    qlx::ReportNothingConverted(qlx::NotFound("files folder", qlx::RemoveBackslash(files_directory),
                                              qlx::SearchError));
    return 0;
  }
  if (!area_number) {
    dos::ConsoleWriteLine("File Area Number MUST be from 1 to 400.");
    qlx::ReportNothingConverted(qlx::AreaNumberOutside(dos::ParamStr(2)));
    return 0;
  }
  if (!qlx::FileBaseFound()) return 0;
  qlx::CreateAreaDirectories();

  list_directory = qlx::WithBackslash(list_directory);
  files_directory = qlx::WithBackslash(files_directory);

  std::string list_file = list_directory + "SFFILES.BBS";
  if (!qlx::FileExists(list_file)) {
    qlx::Say(list_file + " Not Found");
    qlx::ReportNothingConverted(qlx::NotFound("SFFILES.BBS", list_file, qlx::SearchError));
    return 0;
  }
  qlx::CheckFileListTarget(list_file, *area_number);

  qlx::Say("Converting " + list_file + " to Area " + qlx::NumberText(*area_number));
  qlx::Tally lines = qlx::FileListTally(false);
  qlx::ImportTextFileList(list_file, files_directory, *area_number, kDescriptionStart, false, {},
                          &lines);
  qlx::Say("Finished Conversion");
  qlx::ReportSummary({lines});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"sulpade", kUsage}, Main); }
