/*
 * Writes dumps as text for a reader into the buffer that Stdout() shares with the rest of the
 * program. A file is BeginFile, its items and EndFile; an item is BeginItem, a text if it has one,
 * and EndItem. Summary stands alone in place of all that. The column width lasts for one file and
 * the two line flags for one text, so the Begin calls must come first to set them.
 */
#include "tools/qlxdump/text_writer.h"

#include <algorithm>

#include "tools/qlxdump/output.h"
#include "tools/qlxdump/values.h"
#include "tools/records/utf8.h"

namespace qlxdump {

using qlx::records::InfoOf;
using qlx::records::NameText;

namespace {

// A date field that holds none, with its raw value.
void AppendNoDate(std::string& out, const char* what, int64_t raw, int digits) {
  // With raw 0 and 4 digits, "no date" comes out as "no date (0x0000)".
  out += what;
  out += " (";
  AppendHex(out, static_cast<uint64_t>(raw), digits);
  out += ')';
}

}  // namespace

void TextWriter::BeginFile(const FileHead& head) {
  // Starts again from 0 so that long names in the file before do not widen this one's columns.
  width_ = 0;
  for (const char* name : head.columns) width_ = std::max(width_, std::string_view(name).size());
  std::string& out = Stdout().buffer();
  out += "== ";
  out += NameText(head.path);
  out += ": ";
  out += head.heading;
  out += '\n';
}

void TextWriter::BeginItem(const char* unit, uint64_t index, std::span<const Field> fields) {
  std::string& out = Stdout().buffer();
  out += "\n-- ";
  out += unit;
  out += ' ';
  AppendNumber(out, static_cast<int64_t>(index));
  out += '\n';
  for (const Field& f : fields) WriteField(out, f);
}

void TextWriter::WriteField(std::string& out, const Field& f) const {
  // Shown only where it is not zero.
  if (f.type == FieldType::kReserved &&
      std::all_of(f.bytes, f.bytes + f.size, [](unsigned char c) { return c == 0; }))
    return;
  const size_t n = std::string_view(f.name).size();
  out += "  ";
  out += f.name;
  // Values line up two spaces after the longest name: with width_ 8, a name of 4 gets 6 spaces.
  // Taking the larger of width_ and n keeps the unsigned subtraction from wrapping for a name that
  // is longer than the columns told.
  out.append(std::max(width_, n) - n + 2, ' ');
  switch (f.type) {
    case FieldType::kText:
      out += '"';
      AppendCp437(out, f.text);
      out += '"';
      break;
    // The byte is shown both ways, since many print as symbols or blanks: "Y"  (0x59).
    case FieldType::kChar: {
      const char c = static_cast<char>(f.number);
      out += '"';
      AppendCp437(out, std::string_view(&c, 1));
      out += "\"  (";
      AppendHex(out, static_cast<uint64_t>(f.number), 2);
      out += ')';
      break;
    }
    case FieldType::kNumber:
      AppendNumber(out, f.number);
      break;
    case FieldType::kCheckValue:
      AppendHex(out, static_cast<uint64_t>(f.number), 8);
      break;
    // These two kinds are read through f.bytes and f.size, not through f.number.
    case FieldType::kFlags:
    case FieldType::kReserved:
      AppendHexBytes(out, f.bytes, f.size);
      break;
    case FieldType::kPackedDate:
      // AppendPackedDate writes nothing when it fails, so the raw value can follow directly.
      if (!AppendPackedDate(out, static_cast<uint16_t>(f.number))) AppendNoDate(out, "no date", f.number, 4);
      break;
    case FieldType::kDateTime:
      if (!AppendDateTime(out, static_cast<uint32_t>(f.number)))
        AppendNoDate(out, "no date-time", f.number, 8);
      break;
    case FieldType::kDirectory: {
      const qlx::records::DirectoryState& d = *f.directory;
      out += '"';
      AppendCp437(out, d.text);
      out += "\"  -> ";
      // An empty posix path means the DOS path did not resolve: the error and the place it
      // concerns are shown, and the exists and writable states are not looked at.
      if (d.posix.empty()) {
        out += "not found (DOS error ";
        AppendNumber(out, d.error);
        out += "): ";
        out += NameText(d.where);
        break;
      }
      out += NameText(d.posix);
      out += !d.exists ? "  (missing)" : d.writable ? "  (exists, writable)" : "  (exists, not writable)";
      break;
    }
  }
  out += '\n';
}

// Lines end at CR, LF or CR LF, as the message bases write them; a piece
// may end between the CR and the LF of one line end.
void TextWriter::BeginText() {
  Stdout().buffer() += "  Text:\n";
  // A CR that ended the text before must not swallow an LF that begins this one.
  line_open_ = after_cr_ = false;
}

// The flags carry over from piece to piece. "ab" CR in one piece and LF "cd" in the next give the
// two lines "ab" and "cd": the CR ends the first line and sets after_cr_, and the LF is then
// dropped.
void TextWriter::TextPiece(std::string_view cp437) {
  std::string& out = Stdout().buffer();
  size_t i = 0;
  while (i < cp437.size()) {
    const char c = cp437[i];
    if (c == '\n' && after_cr_) {
      after_cr_ = false;
      ++i;
      continue;
    }
    after_cr_ = false;
    // The margin is written only once a byte of the line arrives, so a text that ends with a line
    // end gets no empty line after it, while a blank line inside the text still shows its margin.
    if (!line_open_) {
      out += "    | ";
      line_open_ = true;
    }
    if (c == '\r' || c == '\n') {
      out += '\n';
      line_open_ = false;
      after_cr_ = c == '\r';
      ++i;
      continue;
    }
    size_t end = i;
    while (end < cp437.size() && cp437[end] != '\r' && cp437[end] != '\n') ++end;
    AppendCp437(out, cp437.substr(i, end - i));
    i = end;
  }
  Stdout().MaybeFlush();
}

void TextWriter::EndText() {
  // Closes a last line that had no line end of its own, so that what follows starts on a new line.
  if (line_open_) Stdout().buffer() += '\n';
  line_open_ = false;
}

void TextWriter::EndItem() { Stdout().MaybeFlush(); }

void TextWriter::EndFile() { Stdout().buffer() += '\n'; }

void TextWriter::Summary(const FileHead& head, const Tally& tally) {
  std::string& out = Stdout().buffer();
  out += NameText(head.path);
  out += ": ";
  out += InfoOf(head.kind).title;
  out += ", ";
  AppendNumber(out, static_cast<int64_t>(tally.items));
  out += ' ';
  out += tally.unit;
  out += "s, ";
  AppendNumber(out, static_cast<int64_t>(tally.in_use));
  out += " in use";
  for (const auto& [why, n] : tally.passed_over) {
    out += ", ";
    AppendNumber(out, static_cast<int64_t>(n));
    out += " passed over (" + why + ")";
  }
  // Only first is tested before both are read, so whoever fills the tally must set first and last
  // together.
  if (tally.first) out += ", dates " + DayText(*tally.first) + " to " + DayText(*tally.last);
  for (const std::string& note : tally.notes) out += ", " + note;
  out += '\n';
  Stdout().MaybeFlush();
}

}  // namespace qlxdump
