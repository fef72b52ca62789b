// Copies the messages of a Hudson message base into the Quilex message
// areas of the same board numbers, appending to what the areas hold.
#include <string>

#include "common/config.h"
#include "common/diagnostics.h"
#include "common/program.h"
#include "common/record.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "messages/converters.h"
#include "messages/hudson.h"
#include "messages/message_base.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "\xFE Format : TORSEMA <msgbasepath>",
    "\xFE eg.      TORSEMA c:\\bbs\\msgbase\\",
};

constexpr char kRightsNotice[] = "Copyright (C) The Quilex BBS Developers. All Rights Reserved.";

// Whether an area folder (AREA1 holds boards 1-100, AREA2 101-200) may
// hold board files: false only when a search of it finds none.
bool MayHoldBoardFiles(int folder) {
  dos::DirSearch search;
  const int error = search.First(MessagePath() + "AREA" + NumberText(folder) + "\\MSG*.BBS", dos::kAnyFile);
  return error != dos::kFileNotFound && error != dos::kNoMoreFiles;
}

// Messages may go to any board of 1 to 200, so none of their files that
// are there may be the Hudson base the run reads. Only a file that is
// there can be one: the names of a folder that holds no board file at
// all are not looked up one by one.
void CheckBoardFiles(const std::string& source) {
  RunSources sources;
  sources.Add(source + "MSGHDR.BBS");
  sources.Add(source + "MSGTXT.BBS");
  const bool may_hold[] = {MayHoldBoardFiles(1), MayHoldBoardFiles(2)};
  for (uint16_t board = 1; board <= kMessageAreaFiles; ++board) {
    if (!may_hold[(board - 1) / 100]) continue;
    sources.CheckTarget(BoardFileName(board, BoardFileKind::kText));
    sources.CheckTarget(BoardFileName(board, BoardFileKind::kHeader));
  }
}

int Main() {
  const dos::DateTime run = dos::Now();
  if (!FileExists(RemoveBackslash(MessagePath()))) {
    Say("Can Not Find MessageBase Path : " + MessagePath());
    Say("Run CONFIG.EXE or Make It!");
    ReportNothingConverted(NotFound("message base folder", RemoveBackslash(MessagePath()), SearchError));
    return 1;
  }
  CreateMessageAreaDirectories();

  Say("MSG*.BBS to Quilex Converter V" + VersionText());
  Say(kRightsNotice);
  dos::ConsoleWriteLine();
  if (dos::ParamCount() != 1) {
    Say("Incorrect Command Line Format");
    SayLines(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 1;
  }
  const std::string argument = dos::ParamStr(1);
  if (!FileExists(RemoveBackslash(argument))) {
    dos::ConsoleWriteLine("Could Not find " + argument);
    ReportNothingConverted(NotFound("Hudson message base folder", RemoveBackslash(argument), SearchError));
    return 1;
  }
  const std::string source = AddBackslash(argument);
  if (!FileExists(source + "MSGHDR.BBS")) {
    dos::ConsoleWriteLine("Could Not Find MSGHDR.BBS");
    ReportNothingConverted(NotFound("MSGHDR.BBS", source + "MSGHDR.BBS", SearchError));
    return 1;
  }
  if (!FileExists(source + "MSGTXT.BBS")) {
    dos::ConsoleWriteLine("Could Not Find MSGTXT.BBS");
    ReportNothingConverted(NotFound("MSGTXT.BBS", source + "MSGTXT.BBS", SearchError));
    return 1;
  }
  CheckBoardFiles(source);

  dos::RecordReader<HudsonHeaderRecord> hudson_headers;
  dos::RecordReader<HudsonTextBlock> hudson_text;
  hudson_headers.Open(source + "MSGHDR.BBS");
  hudson_text.Open(source + "MSGTXT.BBS");

  HudsonHeaderRecord spare_header;
  HudsonTextBlock block;
  MessageHeaderRecord header = ZeroRecord<MessageHeaderRecord>();
  header.EntryDateTime = DosDateTime(run);
  BoardFiles area;
  uint16_t current_board = 0;
  Tally messages(kTorsemaClauses[0]);
  ProgressLine board_line("Message Board ");
  ProgressLine message_line("Processing Message ");

  while (!hudson_headers.AtEnd()) {
    const HudsonHeaderRecord& hudson = hudson_headers.ReadInPlace(spare_header);
    messages.Read();
    if (std::optional<size_t> why = TorsemaPassesOver(hudson)) {
      messages.PassedOver(*why);
      continue;
    }
    HeaderFromHudson(hudson, run, header);
    if (hudson.BoardNumber != current_board) {
      if (current_board != 0) area.Close();
      area.Open(hudson.BoardNumber);
      current_board = hudson.BoardNumber;
      board_line.Say(current_board);
    }
    message_line.Say(hudson.MessageNumber);
    // The text goes across one block at a time, never held whole.
    AppendMessage(area, header,
                  [&](dos::ByteWriter& text) { CopyHudsonText(hudson, hudson_text, block, text); });
    messages.Written();
  }

  hudson_text.Close();
  hudson_headers.Close();
  if (current_board != 0) area.Close();
  Say("Finished.");
  ReportSummary({messages});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"torsema", kUsage}, Main); }
