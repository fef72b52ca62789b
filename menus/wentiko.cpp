// WENTIKO: converts every standard menu (*.MNU) of a directory into a
// Quilex menu of the same name in the menu directory.
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/record.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "menus/converters.h"
#include "menus/menu.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {"\xFE Format : WENTIKO <OLDMNUPATH>"};

// A standard menu may be a link to a Quilex menu of the run, one of its
// own name or another: every menu is read before any is written, so that
// none is converted when a target is one of them. Only a target that
// exists can be a source: the menu folder is looked at once for the whole
// check, and the menus are known by what they are on disk only when a
// target is there. A special file among them ends the run in any case
// (the search's listing tells which is one). A search that fails ends its
// listing, as it does the conversion's.
void CheckMenuTargets(const std::string& source_dir, const std::string& menu_dir) {
  dos::FolderLook targets(menu_dir);
  dos::DirSearch search;
  bool target_exists = false;
  for (int error = search.First(source_dir + "*.MNU", kMenuSearchMask); error == 0; error = search.Next()) {
    if (search.FoundIsSpecial()) RefuseSpecialSource(source_dir + search.FoundName());
    target_exists = target_exists || targets.MayHold(search.FoundName());
  }
  if (!target_exists) return;
  RunSources sources;
  for (int error = search.First(source_dir + "*.MNU", kMenuSearchMask); error == 0; error = search.Next())
    sources.Add(source_dir + search.FoundName());
  for (int error = search.First(source_dir + "*.MNU", kMenuSearchMask); error == 0; error = search.Next())
    sources.CheckTarget(menu_dir + search.FoundName());
}

int Main() {
  dos::ClearScreen();
  Say("Standard .MNU to Quilex .MNU Converter V" + VersionText());
  dos::ConsoleWriteLine();

  if (dos::ParamCount() != 1) {
    Say("Incorrect Command Line Format");
    SayLines(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }
  if (!FileExists(RemoveBackslash(MenuPath()))) {
    Say("Menu Path Not Found : " + MenuPath());
    ReportNothingConverted(NotFound("menu folder", RemoveBackslash(MenuPath()), SearchError));
    return 1;
  }
  const std::string source_dir = AddBackslash(dos::ParamStr(1));
  const std::string menu_dir = AddBackslash(MenuPath());
  // Each Quilex menu would be created over the standard menu it is read
  // from, whatever spelling or link names the folder.
  if (dos::SameFile(RemoveBackslash(source_dir), RemoveBackslash(MenuPath()))) {
    Say("Old Menu Path Is The Menu Path : " + source_dir);
    ReportNothingConverted("target is the source: " + dos::WithLinuxPath(RemoveBackslash(source_dir)));
    return 1;
  }
  CheckMenuTargets(source_dir, menu_dir);

  StandardMenuRecord standard;
  MenuRecord quilex = ZeroRecord<MenuRecord>();  // its reserved fields stay 0

  dos::DirSearch search;
  // The menu folder as it stands now for every menu that is created in it.
  dos::FolderLook targets(menu_dir);
  // Each menu opened by its name in both folders, not by a path resolved
  // afresh.
  dos::Folder source_folder(source_dir), target_folder(menu_dir);
  // One source and one target, with their buffers, for every menu.
  dos::RecordReader<StandardMenuRecord> source;
  dos::RecordWriter<MenuRecord> target;
  dos::ConsoleLines progress(std::string(kBullet) + "Processing... ");
  Tally menus(kWentikoClauses[0]);
  int first = search.First(source_dir + "*.MNU", kMenuSearchMask);
  if (first != 0) ReportNothingConverted(NotFound("standard menus", source_dir + "*.MNU", first));
  for (int error = first; error == 0; error = search.Next()) {
    const std::string& name = search.FoundName();
    progress.Write(name);
    source.Open(source_folder, name);
    target.Create(target_folder, name);

    menus.Read();
    source.Read(standard);
    ConvertMenuRecord(standard, MenuRecordKind::kHeader, quilex);
    target.Write(quilex);
    while (!source.AtEnd()) {
      source.Read(standard);
      ConvertMenuRecord(standard, MenuRecordKind::kItem, quilex);
      target.Write(quilex);
    }
    source.Close();
    target.Close();
    menus.Written();
  }

  Say("Finished Conversion");
  ReportSummary({menus});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"wentiko", kUsage}, Main); }
