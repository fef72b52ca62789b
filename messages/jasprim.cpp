// Turns the 200 message areas of a Remote Access MESSAGES.RA into the
// Quilex area table MESSAGES.QLX, filled up with empty areas to 500.
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "common/startup.h"
#include "messages/converters.h"
#include "messages/message_base.h"
#include "messages/remote_access.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "\xFE Correct Format JASPRIM <rapath>.",
    "\xFE eg. JASPRIM \\ra",
};

int Main() {
  Say("Remote Access to Quilex Message Base Converter " + VersionText());
  dos::ConsoleWriteLine();
  // Each check up to the creation of the target returns 1 before anything is written, so a refused
  // run leaves an existing MESSAGES.QLX as it was.
  if (dos::ParamCount() != 1) {
    Say("Invalid Command Line Format.");
    SayLines(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 1;
  }
  const std::string source_name = AddBackslash(dos::ParamStr(1)) + "MESSAGES.RA";
  if (!FileExists(source_name)) {
    dos::ConsoleWriteLine(kBulletSign + std::string("Can not locate MESSAGES.RA"));
    ReportNothingConverted(NotFound("MESSAGES.RA", source_name, SearchError));
    return 1;
  }
  if (!FileExists(RemoveBackslash(SystemPath))) {
    dos::ConsoleWriteLine(kBulletSign + std::string("Quilex Dir not present"));
    ReportNothingConverted(NotFound("system folder", RemoveBackslash(SystemPath), SearchError));
    return 1;
  }

  const std::string target_name = SystemPath + std::string(kMessageAreasFile);
  // The target is checked against the source here, ahead of target.Create: afterwards the check
  // would come too late to protect the source's contents.
  RunSources sources;
  sources.Add(source_name);
  sources.CheckTarget(target_name);

  dos::RecordReader<RaMessageAreaRecord> source;
  dos::RecordWriter<MessageAreaRecord> target;
  source.Open(source_name);
  target.Create(target_name);

  RaMessageAreaRecord ra_area;
  // One buffer serves all areas and must stay outside the loop: ConvertArea leaves fields it does
  // not set as they were, so an area of unknown type takes the type of the area before it, and the
  // first one that of StartingArea.
  MessageAreaRecord area = StartingArea();
  Tally areas(kJasprimClauses[0]);
  for (int i = 0; i < kRaMessageAreas; ++i) {
    source.Read(ra_area);
    areas.Read();
    ConvertArea(ra_area, area);
    target.Write(area);
    areas.Written();
  }
  source.Close();

  // Runs once, after the last converted area; the same record then goes out 300 times, for i from
  // 200 to 499, which are areas 201 to 500. These fillers are not tallied, so the summary speaks
  // of source areas only.
  SetEmptyArea(area);
  for (int i = kRaMessageAreas; i < kMessageAreaRecords; ++i) target.Write(area);
  target.Close();
  dos::ConsoleWriteLine("Finished Converting");
  ReportSummary({areas});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"jasprim", kUsage}, Main); }
