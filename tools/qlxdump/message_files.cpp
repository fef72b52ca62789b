#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "tools/qlxdump/dumpers.h"
#include "tools/qlxdump/output.h"
#include "tools/qlxdump/paths.h"
#include "tools/records/fields.h"
#include "tools/records/summary.h"

namespace qlxdump {

namespace fs = std::filesystem;

namespace {

// The file of texts beside the headers, opened when it is a regular file;
// otherwise its problem is the dump's.
struct TextFile {
  std::ifstream in;
  uint64_t size = 0;
  std::string name;  // as it lies beside the headers
};
bool OpenTextFile(FileDump& dump, const std::string& path, TextFile& text) {
  const PathState state = StateOf(path);
  if (state.type == PathType::kOther) return dump.Refuse(path, state.problem), false;
  std::error_code ec;
  text.size = fs::file_size(path, ec);
  text.in.open(path, std::ios::binary);
  if (ec || !text.in) return dump.Problem(path, "cannot be opened"), false;
  text.name = fs::path(path).filename().string();
  return true;
}

// `length` bytes at `offset` as the item's text, in pieces of bounded
// size whatever the length; the stretch ends in the closing 0 byte, which
// is not part of the text. False when the file gives fewer bytes.
bool WriteTextAt(TextFile& text, uint64_t offset, uint64_t length, Writer& writer) {
  static std::array<char, 1 << 16> piece;
  text.in.clear();
  text.in.seekg(static_cast<std::streamoff>(offset));
  writer.BeginText();
  while (length > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, piece.size()));
    text.in.read(piece.data(), static_cast<std::streamsize>(n));
    if (static_cast<size_t>(text.in.gcount()) != n) break;
    length -= n;
    const bool closing_zero = length == 0 && piece[n - 1] == '\0';
    writer.TextPiece(std::string_view(piece.data(), closing_zero ? n - 1 : n));
  }
  writer.EndText();
  return length == 0;
}

// `count` text blocks of MSGTXT.BBS from block `first`, as the item's text.
void WriteBlocks(TextFile& text, uint64_t first, unsigned count, Writer& writer) {
  text.in.clear();
  text.in.seekg(static_cast<std::streamoff>(first * sizeof(qlx::HudsonTextBlock)));
  writer.BeginText();
  for (unsigned b = 0; b < count; ++b) {
    char bytes[sizeof(qlx::HudsonTextBlock)];
    if (!text.in.read(bytes, sizeof bytes)) break;
    writer.TextPiece(qlx::FromBytes<qlx::HudsonTextBlock>(bytes).Characters.view());
  }
  writer.EndText();
}

}  // namespace

Outcome DumpMessageArea(FileDump& dump, const std::string& number) {
  const std::string text_name = "MSGT" + number + ".BBS";
  const auto text_path = FindSibling(dump.path(), text_name);
  TextFile text;
  if (!text_path) {
    dump.Problem("its text file " + text_name + " is missing");
    return dump.outcome();
  }
  if (!OpenTextFile(dump, *text_path, text)) return dump.outcome();

  return ForEachRecord<qlx::MessageHeaderRecord>(dump, [&](const qlx::MessageHeaderRecord& r, uint64_t i) {
    const int64_t offset = r.TextOffset, length = r.TextLength;
    const bool inside = offset >= 0 && length >= 1 && static_cast<uint64_t>(offset + length) <= text.size;
    if (!inside) dump.Problem("record " + std::to_string(i) + " points beyond the end of " + text.name);
    if (!dump.writing()) return;
    dump.Item(i, [&](FieldList& fields) { qlx::records::VisitFields(r, fields); });
    if (inside && dump.texts() &&
        !WriteTextAt(text, static_cast<uint64_t>(offset), static_cast<uint64_t>(length), dump.writer()))
      dump.Problem(*text_path, "ended while record " + std::to_string(i) + "'s text was read");
    dump.EndItem();
  });
}

Outcome DumpHudson(FileDump& dump) {
  // Standard input has no file beside it: its headers come without texts.
  const auto text_path = dump.path() == "-" ? std::nullopt : FindSibling(dump.path(), "MSGTXT.BBS");
  TextFile text;
  if (text_path && !OpenTextFile(dump, *text_path, text)) return dump.outcome();
  if (!text_path && dump.texts() && dump.path() != "-")
    Report(dump.path(), "MSGTXT.BBS is missing beside it: headers shown without their texts");
  const uint64_t block_count = text.size / sizeof(qlx::HudsonTextBlock);

  return ForEachRecord<qlx::HudsonHeaderRecord>(dump, [&](const qlx::HudsonHeaderRecord& r, uint64_t i) {
    const bool inside = r.FirstBlock + static_cast<uint64_t>(r.BlockCount) <= block_count;
    if (text_path && !inside)
      dump.Problem("record " + std::to_string(i) + " points beyond the end of MSGTXT.BBS");
    if (!dump.writing()) return;
    dump.Item(i, [&](FieldList& fields) { qlx::records::VisitFields(r, fields); });
    if (text_path && inside && dump.texts()) WriteBlocks(text, r.FirstBlock, r.BlockCount, dump.writer());
    dump.EndItem();
  });
}

}  // namespace qlxdump
