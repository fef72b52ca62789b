// HURMOLD: the file area tables from an RBBS-PC installation. LIDX.DEF
// lists the directories (FILEPATH.QLX), DIR.CAT names the areas
// (FILES.QLX). The two tables are not linked: every directory carries area
// 1, every area path 1, and all security is that of an undefined area.
#include <optional>
#include <string>

#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "common/startup.h"
#include "filebases/busy_files.h"
#include "filebases/converters.h"
#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/number.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "Format...",
    "HURMOLD <RBBSPATH>",
};

int Main() {
  dos::ClearScreen();
  Say("RBBS to Quilex Files Converter");
  dos::ConsoleWriteLine();
  if (dos::ParamCount() != 1) {
    SayUsage(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }
  const std::string rbbs_path = WithBackslash(dos::ParamStr(1));
  const std::string lidx_name = rbbs_path + "LIDX.DEF";
  const std::string dir_cat_name = rbbs_path + "DIR.CAT";
  const std::string file_path_name = SystemPath + std::string(kFilePathFileName);
  const std::string file_area_name = SystemPath + std::string(kFileAreaFileName);

  if (!FileExists(lidx_name)) {
    Say("Can Not Locate LIDX.DEF");
    ReportNothingConverted(NotFound("LIDX.DEF", lidx_name, SearchError));
    return 0;
  }
  // DIR.CAT is read only once FILES.QLX is written, so both sources are
  // weighed against both tables before either is made.
  RunSources sources;
  sources.Add(lidx_name);
  sources.Add(dir_cat_name);
  sources.CheckTarget(file_path_name);
  sources.CheckTarget(file_area_name);
  Say("Creating FILEPATH.QLX from LIDX.DEF");
  dos::TextFile lidx;
  if (int error = lidx.TryOpen(lidx_name)) {
    dos::ConsoleWriteLine("Can Not Locate LIDX.DEF");
    ReportNothingConverted(NotOpened("LIDX.DEF", error, lidx_name));
    return 0;
  }
  dos::RecordWriter<FilePathRecord> paths;
  if (int error = paths.TryCreate(file_path_name)) {
    dos::ConsoleWriteLine("Can Not Create FILEPATH.QLX");
    ReportNothingConverted(NotCreated("FILEPATH.QLX", error, file_path_name));
    return 0;
  }

  // Pass 1: one record per directory line, then place holders up to 400.
  FilePathRecord path = EmptyPathRecord(1);
  uint64_t path_count = 0;
  Tally directories(kHurmoldClauses[0]);
  while (!lidx.AtEnd()) {
    std::string directory = LidxDirectory(lidx.ReadLine(kLidxLineLength));
    directories.Read();
    if (directory.empty()) {
      directories.PassedOver(kEmptyLine);
      continue;
    }
    path.DirectoryPath.set_zero_filled(directory);
    paths.Write(path);
    directories.Written();
    ++path_count;
  }
  lidx.Close();
  const FilePathRecord place_holder = EmptyPathRecord(1);
  for (; path_count < kFileAreaCount; ++path_count) paths.Write(place_holder);
  paths.Close();

  // FILES.QLX is whole, 400 undefined areas, before DIR.CAT is looked at.
  Say("Creating FILES.QLX from DIR.CAT");
  dos::RecordWriter<FileAreaRecord> areas;
  areas.Create(file_area_name);
  FileAreaRecord area = EmptyAreaRecord(1);
  for (uint16_t k = 1; k <= kFileAreaCount; ++k) {
    area.AreaNumber = k;
    areas.Write(area);
  }
  areas.Close();
  areas.Open(file_area_name, kBusyWithoutLimit);

  Tally names(kHurmoldClauses[1]);
  if (!FileExists(dir_cat_name)) {
    Say("Can Not Locate DIR.CAT");
    areas.Close();
    ReportNotDone("area names not converted", NotFound("DIR.CAT", dir_cat_name, SearchError));
    ReportSummary({directories, names});
    return 0;
  }

  // Pass 2: each line that names an area 1..400 writes its name in place.
  dos::TextFile dir_cat;
  dir_cat.Open(dir_cat_name);
  while (!dir_cat.AtEnd()) {
    DirCatEntry entry = CutDirCatLine(dir_cat.ReadLine(kDirCatLineLength));
    names.Read();
    std::optional<int32_t> number = dos::ParseNumber(entry.number_text);
    if (!number || *number < 1 || *number > kFileAreaCount) {
      names.PassedOver(kNoAreaNumber);
      continue;
    }
    area.AreaName.set_zero_filled(entry.name);
    area.AreaNumber = static_cast<uint16_t>(*number);
    areas.Seek(static_cast<uint64_t>(*number - 1));
    areas.Write(area);
    names.Written();
  }
  dir_cat.Close();
  areas.Close();
  Say("Finished Conversion");
  ReportSummary({directories, names});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"hurmold", kUsage}, Main); }
