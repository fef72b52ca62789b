#include "messages/message_base.h"

#include <cstdint>

#include "common/config.h"
#include "common/routines.h"
#include "platform/dir.h"
#include "platform/error.h"

namespace qlx {

std::string BoardFileName(uint16_t area, BoardFileKind kind) {
  const char* prefix = kind == BoardFileKind::kHeader ? "\\MSGH" : "\\MSGT";
  return Cut255(MessagePath() + "AREA" + NumberText((area - 1) / 100 + 1) + prefix +
                ZeroPadNumber(area, 3) + ".BBS");
}

void CreateMessageAreaDirectories() {
  for (int k = 1; k <= 2; ++k) {
    std::string directory = MessagePath() + "AREA" + NumberText(k);
    if (!FileExists(directory)) dos::MakeDirectory(directory);
  }
}

BoardFiles::BoardFiles() { header_.FlushFirst(text_); }

void BoardFiles::Open(uint16_t area) {
  const std::string header_name = BoardFileName(area, BoardFileKind::kHeader);
  const std::string text_name = BoardFileName(area, BoardFileKind::kText);
  // Only a search that finds no such file makes the pair new.
  if (TargetExists(header_name)) {
    // A missing text file ends the run here, before the area is touched.
    text_.Open(text_name);
    header_.Open(header_name);
    text_.SeekEnd();
    header_.SeekEnd();
  } else {
    // The text file first: a header file never stands without it.
    text_.Create(text_name);
    header_.Create(header_name);
  }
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
