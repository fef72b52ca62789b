#include "messages/message_base.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/config.h"
#include "common/extending.h"
#include "common/routines.h"
#include "common/startup.h"
#include "platform/dir.h"
#include "platform/error.h"

namespace qlx {

std::string BoardFileName(uint16_t area, BoardFileKind kind) { return BoardFileName(SystemConfig, area, kind); }

std::string BoardFileName(const ConfigRecord& config, uint16_t area, BoardFileKind kind) {
  // AREA<(area - 1) div 100 + 1>\MSGH<area, at least three digits>.BBS,
  // made in place: a board change names two of these.
  char tail[32];
  char* end = tail + sizeof tail;
  char* p = std::copy_n("AREA", 4, tail);
  p = std::to_chars(p, end, (area - 1) / 100 + 1).ptr;
  p = std::copy_n(kind == BoardFileKind::kHeader ? "\\MSGH" : "\\MSGT", 5, p);
  if (area < 100) *p++ = '0';
  if (area < 10) *p++ = '0';
  p = std::to_chars(p, end, area).ptr;
  p = std::copy_n(".BBS", 4, p);
  std::string name = MessagePath(config);
  name.append(tail, p);
  return Cut255(std::move(name));
}

std::vector<std::string> MessageAreaDirectories(const ConfigRecord& config) {
  return {MessagePath(config) + "AREA1", MessagePath(config) + "AREA2"};
}

void CreateMessageAreaDirectories() {
  for (const std::string& directory : MessageAreaDirectories(SystemConfig))
    if (!FileExists(directory)) dos::MakeDirectory(directory);
}

namespace {

// A board file's name: its area folder, and its own name within it.
std::string_view AreaFolder(std::string_view board_file) {
  return board_file.substr(0, board_file.rfind('\\') + 1);
}
std::string_view BoardFileTail(std::string_view board_file) {
  return board_file.substr(board_file.rfind('\\') + 1);
}

}  // namespace

BoardFiles::BoardFiles() { header_.FlushFirst(text_); }

void BoardFiles::Open(uint16_t area) {
  const std::string header_name = BoardFileName(area, BoardFileKind::kHeader);
  const std::string text_name = BoardFileName(area, BoardFileKind::kText);
  // A pair the run knows is opened without a look at its folder. For any
  // other the folder is looked at once, for both names and both creations:
  // while it is held, a name it lacked is absent without another look.
  // Another program's board file is never taken for a new one: a create
  // of a name we do not know is exclusive, and a file made meanwhile under
  // the very name is an old file of the name, replaced as one under its
  // lock, as it was when the search before the creates missed it. One it
  // makes in another letter case while the folder is held may stand beside
  // ours, as a menu may.
  std::optional<dos::FolderLook> look;
  const bool opened_before = area < opened_.size() && opened_[area];
  if (!opened_before) look.emplace(AreaFolder(header_name), BoardFileTail(header_name));
  // Only a search that finds no such file makes the pair new (a name the
  // held folder lacks is not there to find).
  if ((!look || look->MayHold(BoardFileTail(header_name))) && TargetExists(header_name)) {
    // A missing text file ends the run here, before the area is touched.
    text_.Open(text_name);
    header_.Open(header_name);
    text_.SeekEnd();
    StartBehindLastWholeRecord(header_);
  } else {
    // The text file first: a header file never stands without it.
    text_.Create(text_name);
    header_.Create(header_name);
  }
  if (area < opened_.size()) opened_[area] = true;
}

void BoardFiles::Close() {
  header_.Close();  // flushes the text file's bytes before its own
  text_.Close();
}

void CheckTextFileSize(const dos::ByteWriter& text) {
  if (text.Size() > static_cast<uint64_t>(INT32_MAX)) {
    dos::RunTimeError(dos::kWriteFault, "write", text.Path());
  }
}

uint32_t DosDateTime(const dos::DateTime& t) {
  return PackDosDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace qlx
