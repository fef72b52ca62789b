/*
 * Writes each item as one JSON object on a line of its own, appended straight to the shared output
 * buffer. BeginFile prepares the members that the file's item lines open with; BeginItem copies
 * them, then adds the item's number and fields, and EndItem closes the object. Between those two a
 * text may be streamed through BeginText, its pieces and EndText, which together make one string
 * member. The calls must keep this order, since each leaves the line open for the next. Summary
 * writes a complete line by itself and does not need BeginFile.
 */
#include "tools/qlxdump/json_writer.h"

#include "tools/qlxdump/output.h"
#include "tools/qlxdump/values.h"
#include "tools/records/utf8.h"

namespace qlxdump {

using qlx::records::HexBytes;
using qlx::records::InfoOf;
using qlx::records::IsUtf8;
using qlx::records::NameText;

namespace {

void AppendEscape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default: {
      static constexpr char kDigits[] = "0123456789abcdef";
      out += "\\u00";
      out += kDigits[c >> 4];
      out += kDigits[c & 0xF];
    }
  }
}

// Text that is UTF-8 already.
void AppendJsonUtf8(std::string& out, std::string_view utf8) {
  out += '"';
  size_t start = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    // Bytes from 0x80 up belong to UTF-8 sequences and pass unchanged. The comparison needs the
    // unsigned value: as a negative char they would fall below 0x20 and be escaped one by one.
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Copies the run of plain characters before this one in a single append; the last run follows
    // after the loop.
    out.append(utf8.data() + start, i - start);
    AppendEscape(out, c);
    start = i + 1;
  }
  out.append(utf8.data() + start, utf8.size() - start);
  out += '"';
}

// The characters of a text escaped; the console's table keeps only NUL,
// LF and CR as control characters, the rest of code page 437 becomes
// graphic ones.
void AppendJsonCp437Characters(std::string& out, std::string_view cp437) {
  size_t start = 0;
  for (size_t i = 0; i < cp437.size(); ++i) {
    const auto c = static_cast<unsigned char>(cp437[i]);
    if (c != '"' && c != '\\' && c != '\0' && c != '\n' && c != '\r') continue;
    AppendCp437(out, cp437.substr(start, i - start));
    AppendEscape(out, c);
    start = i + 1;
  }
  AppendCp437(out, cp437.substr(start));
}

void AppendKey(std::string& out, const char* key) {
  // The comma comes first, so a member must already stand in the object. The key is not escaped
  // and must hold no quote, backslash or control character.
  out += ",\"";
  out += key;
  out += "\":";
}

// "key":"name" and, where the name is no UTF-8, "key_bytes":"<hex>".
void AppendNameMember(std::string& out, const char* key, std::string_view name) {
  // No leading comma, unlike AppendKey, so that this member can open an object; a caller that adds
  // it later writes the comma itself.
  out += '"';
  out += key;
  out += "\":";
  AppendJsonName(out, name);
  if (!IsUtf8(name)) {
    out += ",\"";
    out += key;
    out += "_bytes\":\"";
    out += HexBytes(name);
    out += '"';
  }
}

void AppendByteArray(std::string& out, const unsigned char* p, size_t n) {
  out += '[';
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    AppendNumber(out, p[i]);
  }
  out += ']';
}

void AppendDirectory(std::string& out, const qlx::records::DirectoryState& d) {
  out += "{\"dos\":";
  AppendJsonCp437(out, d.text);
  out += ',';
  // A directory that leads nowhere here gets null, which a reader can tell from an empty name.
  if (d.posix.empty()) {
    out += "\"linux\":null";
  } else {
    AppendNameMember(out, "linux", d.posix);
  }
  out += d.exists ? ",\"exists\":true" : ",\"exists\":false";
  out += d.writable ? ",\"writable\":true}" : ",\"writable\":false}";
}

void AppendValue(std::string& out, const Field& f) {
  switch (f.type) {
    case FieldType::kText:
      AppendJsonCp437(out, f.text);
      return;
    case FieldType::kChar: {
      // The field holds the character as a number from 0 to 255; the cast brings back the byte,
      // and the local gives the view something to point at.
      const char c = static_cast<char>(f.number);
      AppendJsonCp437(out, std::string_view(&c, 1));
      return;
    }
    case FieldType::kNumber:
    case FieldType::kCheckValue:
      AppendNumber(out, f.number);
      return;
    case FieldType::kFlags:
      AppendByteArray(out, f.bytes, f.size);
      return;
    case FieldType::kReserved:
      if (f.numeric) {
        AppendNumber(out, f.number);
      } else {
        AppendByteArray(out, f.bytes, f.size);
      }
      return;
    case FieldType::kPackedDate:
    case FieldType::kDateTime: {
      std::string text;
      // The helpers say whether the value is a date; when it is not, text is dropped and the
      // member is null.
      const bool dated = f.type == FieldType::kPackedDate
                             ? AppendPackedDate(text, static_cast<uint16_t>(f.number))
                             : AppendDateTime(text, static_cast<uint32_t>(f.number));
      if (dated) {
        out += '"';
        out += text;
        out += '"';
      } else {
        out += "null";
      }
      return;
    }
    case FieldType::kDirectory:
      AppendDirectory(out, *f.directory);
      return;
  }
}

// Leaves the object open: the caller adds its members and the closing brace.
std::string LineStart(const FileHead& head) {
  std::string start = "{";
  AppendNameMember(start, "file", head.path);
  AppendKey(start, "kind");
  AppendJsonUtf8(start, InfoOf(head.kind).title);
  return start;
}

}  // namespace

void AppendJsonCp437(std::string& out, std::string_view cp437) {
  out += '"';
  AppendJsonCp437Characters(out, cp437);
  out += '"';
}

void AppendJsonName(std::string& out, std::string_view linux_name) {
  AppendJsonUtf8(out, NameText(linux_name));
}

void JsonWriter::BeginFile(const FileHead& head) { item_start_ = LineStart(head); }

void JsonWriter::BeginItem(const char* unit, uint64_t index, std::span<const Field> fields) {
  std::string& out = Stdout().buffer();
  out += item_start_;
  AppendKey(out, unit);
  AppendNumber(out, static_cast<int64_t>(index));
  for (const Field& f : fields) {
    AppendKey(out, f.name);
    AppendValue(out, f);
  }
}

void JsonWriter::BeginText() {
  std::string& out = Stdout().buffer();
  // The quotes are written here and in EndText, while the pieces add only escaped characters, so
  // any number of them joins into one string. A piece may end anywhere, as each code page 437
  // character is a single byte.
  AppendKey(out, "Text");
  out += '"';
}

void JsonWriter::TextPiece(std::string_view cp437) {
  AppendJsonCp437Characters(Stdout().buffer(), cp437);
  // A long text can leave the buffer between its pieces instead of gathering there whole.
  Stdout().MaybeFlush();
}

void JsonWriter::EndText() { Stdout().buffer() += '"'; }

void JsonWriter::EndItem() {
  Stdout().buffer() += "}\n";
  Stdout().MaybeFlush();
}

void JsonWriter::Summary(const FileHead& head, const Tally& tally) {
  std::string& out = Stdout().buffer();
  out += LineStart(head);
  // The unit in the plural names the count: "record" gives "records", "line" gives "lines".
  AppendKey(out, (std::string(tally.unit) + "s").c_str());
  AppendNumber(out, static_cast<int64_t>(tally.items));
  AppendKey(out, "in_use");
  AppendNumber(out, static_cast<int64_t>(tally.in_use));
  AppendKey(out, "passed_over");
  out += '{';
  bool first = true;
  // The reasons become the keys of an object, which stays empty when nothing was passed over.
  for (const auto& [why, n] : tally.passed_over) {
    if (!first) out += ',';
    first = false;
    AppendJsonUtf8(out, why);
    out += ':';
    AppendNumber(out, static_cast<int64_t>(n));
  }
  out += '}';
  // Both dates are written even when no item carried one, as null, so that summary lines have the
  // same members.
  for (const auto& [key, day] : {std::pair{"first_date", tally.first}, std::pair{"last_date", tally.last}}) {
    AppendKey(out, key);
    if (day) {
      out += '"';
      AppendDay(out, *day);
      out += '"';
    } else {
      out += "null";
    }
  }
  AppendKey(out, "notes");
  out += '[';
  for (size_t i = 0; i < tally.notes.size(); ++i) {
    if (i) out += ',';
    AppendJsonName(out, tally.notes[i]);
  }
  out += "]}\n";
  Stdout().MaybeFlush();
}

}  // namespace qlxdump
