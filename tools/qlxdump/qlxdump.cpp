// qlxdump [--json] <file>...: shows the records of the files the converters
// write, one block per record with the field names (or, with --json, one
// JSON object per line). The kind of a file is told by its name; the record
// layouts are the subsystems' own. It only reads.
//
// Exit code: 0 when every file was shown whole; 1 when a file could not be
// read, was not recognised, or is not a whole number of records (reported,
// none of its records shown); 2 for a wrong command line.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/record.h"
#include "common/routines.h"
#include "filebases/file_areas.h"
#include "filelists/file_list.h"
#include "menus/menu.h"
#include "messages/message_base.h"
#include "platform/console.h"
#include "platform/upcase.h"
#include "users/userbase.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// ---------------------------------------------------------------------------
// The fields of one record, kept for both forms of output: a text line per
// field and a JSON value per field, in the order of the layout.

std::string Hex(uint32_t v, int digits) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%0*X", digits, v);
  return s;
}

// A packed date (day and month counted from 0), when it is a real date.
std::optional<std::string> PackedDateText(uint16_t v) {
  int year = 1980 + (v >> 9), month = ((v >> 5) & 0x0F) + 1, day = (v & 0x1F) + 1;
  if (v == 0xFFFF || !qlx::ValidDate(year, month, day)) return std::nullopt;
  char s[16];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", year, month, day);
  return s;
}

// A DOS date-time (time word low, date word high), when its parts are valid.
std::optional<std::string> DosDateTimeText(uint32_t v) {
  unsigned time = v & 0xFFFF, date = v >> 16;
  int year = 1980 + static_cast<int>(date >> 9), month = (date >> 5) & 0x0F, day = date & 0x1F;
  int hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  if (!qlx::ValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  char s[32];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return s;
}

class Fields {
 public:
  template <size_t N>
  void Text(const char* name, const qlx::Text<N>& t) {
    std::string utf8 = dos::Cp437ToUtf8(t.str());
    Add(name, "\"" + utf8 + "\"", utf8);
  }
  void Char(const char* name, char c) {
    std::string utf8 = dos::Cp437ToUtf8(std::string_view(&c, 1));
    Add(name, "\"" + utf8 + "\"  (" + Hex(static_cast<unsigned char>(c), 2) + ")", utf8);
  }
  void Number(const char* name, int64_t v) { Add(name, std::to_string(v), v); }
  // A check value: hexadecimal in the text form, a number in JSON.
  void CheckValue(const char* name, uint32_t v) { Add(name, Hex(v, 8), v); }
  template <size_t N>
  void Flags(const char* name, const qlx::Bytes<N>& b) {
    std::string text;
    Json bytes = Json::array();
    for (unsigned char c : b) {
      char s[4];
      std::snprintf(s, sizeof s, "%02X", c);
      text += (text.empty() ? "" : " ") + std::string(s);
      bytes.push_back(c);
    }
    Add(name, text, bytes);
  }
  void PackedDate(const char* name, uint16_t v) {
    auto iso = PackedDateText(v);
    Add(name, iso ? *iso : "no date (" + Hex(v, 4) + ")", iso ? Json(*iso) : Json(nullptr));
  }
  void DateTime(const char* name, uint32_t v) {
    auto iso = DosDateTimeText(v);
    if (iso) {
      Add(name, *iso, *iso);
    } else {
      Add(name, "no date-time (" + Hex(v, 8) + ")", nullptr);
    }
  }
  // A field that belongs to the BBS and is written as zeros: shown in the
  // text form only when it is not.
  template <class T>
  void Reserved(const char* name, const T& field) {
    const auto* p = reinterpret_cast<const unsigned char*>(&field);
    bool zero = std::all_of(p, p + sizeof field, [](unsigned char c) { return c == 0; });
    std::string text;
    Json bytes = Json::array();
    for (size_t i = 0; i < sizeof field; ++i) {
      char s[4];
      std::snprintf(s, sizeof s, "%02X", p[i]);
      text += (i ? " " : "") + std::string(s);
      bytes.push_back(p[i]);
    }
    if constexpr (std::is_convertible_v<T, int64_t>) {
      json_[name] = static_cast<int64_t>(field);
    } else {
      json_[name] = bytes;
    }
    if (!zero) lines_.emplace_back(name, text);
  }
  // A longer text shown below the fields (a message's text).
  void Body(const char* name, const std::string& cp437) {
    json_[name] = dos::Cp437ToUtf8(cp437);
    body_ = cp437;
  }

  Json& json() { return json_; }
  void PrintText(std::ostream& out) const {
    size_t width = 0;
    for (const auto& [name, _] : lines_) width = std::max(width, name.size());
    for (const auto& [name, value] : lines_)
      out << "  " << name << std::string(width - name.size() + 2, ' ') << value << "\n";
    if (body_) {
      out << "  Text:\n";
      // Lines end at CR, LF or CR LF, as the message bases write them.
      std::string line;
      const std::string& text = *body_;
      for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
          if (i < text.size() || !line.empty()) out << "    | " << dos::Cp437ToUtf8(line) << "\n";
          line.clear();
          if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        } else {
          line += text[i];
        }
      }
    }
  }

 private:
  void Add(const char* name, std::string text, Json value) {
    lines_.emplace_back(name, std::move(text));
    json_[name] = std::move(value);
  }
  std::vector<std::pair<std::string, std::string>> lines_;
  Json json_ = Json::object();
  std::optional<std::string> body_;
};

// ---------------------------------------------------------------------------
// Each record kind, field by field in the order of its layout.

void Describe(const qlx::UserRecord& r, Fields& f) {
  f.Text("UserName", r.UserName);
  f.Text("Alias", r.Alias);
  f.Text("Password", r.Password);
  f.Number("Security", r.Security);
  f.Number("Attribute1", r.Attribute1);
  f.Number("Attribute2", r.Attribute2);
  f.Number("Attribute3", r.Attribute3);
  f.Number("Attribute4", r.Attribute4);
  f.Flags("UserFlags", r.UserFlags);
  f.Text("PhoneNumber1", r.PhoneNumber1);
  f.Text("PhoneNumber2", r.PhoneNumber2);
}

void Describe(const qlx::UserExtRecord& r, Fields& f) {
  f.Text("Location", r.Location);
  f.DateTime("LastCallTime", r.LastCallTime);
  f.Number("Ext30", r.Ext30);
  f.Number("Ext32", r.Ext32);
  f.Number("Ext34", r.Ext34);
  f.Number("Ext36", r.Ext36);
  f.Number("Ext38", r.Ext38);
  f.Number("Ext40", r.Ext40);
  f.Number("Ext42", r.Ext42);
  f.Number("Ext44", r.Ext44);
  f.Number("Ext46", r.Ext46);
  f.Number("Ext50", r.Ext50);
  f.Number("Ext54", r.Ext54);
  f.Number("Ext55", r.Ext55);
  f.Number("Ext56", r.Ext56);
  f.Number("Ext58", r.Ext58);
  f.Number("Ext60", r.Ext60);
  f.Number("Ext62", r.Ext62);
  f.Number("Ext63", r.Ext63);
  f.Number("Ext64", r.Ext64);
  f.Reserved("Reserved65", r.Reserved65);
  f.Flags("Ext105", r.Ext105);
  f.Number("Ext110", r.Ext110);
  f.Number("Ext111", r.Ext111);
  f.Reserved("Reserved112", r.Reserved112);
  f.Number("Ext120", r.Ext120);
  f.Number("Ext122", r.Ext122);
  f.Number("Ext124", r.Ext124);
  f.Number("Ext125", r.Ext125);
  f.Flags("Ext126", r.Ext126);
  f.PackedDate("Ext130", r.Ext130);
  f.PackedDate("Ext132", r.Ext132);
  f.PackedDate("Ext134", r.Ext134);
  f.Number("Ext136", r.Ext136);
  f.Number("Ext137", r.Ext137);
  f.Number("Ext139", r.Ext139);
  f.Number("Ext141", r.Ext141);
  f.CheckValue("NameCrc", static_cast<uint32_t>(static_cast<int32_t>(r.NameCrc)));
  f.Number("UserIndex", r.UserIndex);
  f.Number("Ext151", r.Ext151);
  f.Number("Ext155", r.Ext155);
  f.Flags("Ext157", r.Ext157);
}

void Describe(const qlx::FilePathRecord& r, Fields& f) {
  f.Text("DirectoryPath", r.DirectoryPath);
  f.Number("PathSecurity", r.PathSecurity);
  f.Flags("PathFlags", r.PathFlags);
  f.Number("PathArea", r.PathArea);
  f.Reserved("Reserved69", r.Reserved69);
  f.Reserved("Reserved70", r.Reserved70);
  f.Reserved("Reserved78", r.Reserved78);
}

void Describe(const qlx::FileAreaRecord& r, Fields& f) {
  f.Text("AreaName", r.AreaName);
  f.Reserved("Reserved31", r.Reserved31);
  f.Reserved("Reserved32", r.Reserved32);
  f.Char("MarkChar", r.MarkChar);
  f.Number("AreaNumber", r.AreaNumber);
  f.Number("PathNumber", r.PathNumber);
  f.Reserved("Reserved38", r.Reserved38);
  f.Reserved("Reserved40", r.Reserved40);
  f.Number("AreaSecurity", r.AreaSecurity);
  f.Flags("AreaFlags", r.AreaFlags);
  f.Number("SysopSecurity", r.SysopSecurity);
  f.Flags("SysopFlags", r.SysopFlags);
}

void Describe(const qlx::FileListRecord& r, Fields& f) {
  f.Text("FileName", r.FileName);
  f.Text("Description", r.Description);
  f.Number("FileSize", r.FileSize);
  f.PackedDate("FileDate", r.FileDate);
  f.Reserved("Reserved70", r.Reserved70);
  f.Reserved("Reserved71", r.Reserved71);
  f.Text("Uploader", r.Uploader);
  f.Reserved("Reserved108", r.Reserved108);
}

void Describe(const qlx::MessageHeaderRecord& r, Fields& f) {
  f.Reserved("Reserved0", r.Reserved0);
  f.Reserved("Reserved2", r.Reserved2);
  f.Number("TextOffset", r.TextOffset);
  f.Number("TextLength", r.TextLength);
  f.Number("DestZone", r.DestZone);
  f.Number("DestNet", r.DestNet);
  f.Number("DestNode", r.DestNode);
  f.Number("DestPoint", r.DestPoint);
  f.Number("OrigZone", r.OrigZone);
  f.Number("OrigNet", r.OrigNet);
  f.Number("OrigNode", r.OrigNode);
  f.Number("OrigPoint", r.OrigPoint);
  f.Number("Cost", r.Cost);
  f.Number("MessageAttr", r.MessageAttr);
  f.Number("NetAttr", r.NetAttr);
  f.Reserved("Reserved32", r.Reserved32);
  f.DateTime("WrittenDateTime", r.WrittenDateTime);
  f.DateTime("EntryDateTime", r.EntryDateTime);
  f.Text("ToName", r.ToName);
  f.Text("FromName", r.FromName);
  f.Text("Subject", r.Subject);
}

void Describe(const qlx::MessageAreaRecord& r, Fields& f) {
  f.Text("AreaName", r.AreaName);
  f.Reserved("Reserved31", r.Reserved31);
  f.Number("AreaType", r.AreaType);
  f.Number("MessageKinds", r.MessageKinds);
  f.Number("AreaOptions", r.AreaOptions);
  f.Number("AreaOptions2", r.AreaOptions2);
  f.Reserved("Reserved66", r.Reserved66);
  f.Number("PurgeDays", r.PurgeDays);
  f.Number("PurgeReceivedDays", r.PurgeReceivedDays);
  f.Number("PurgeCount", r.PurgeCount);
  f.Reserved("Reserved71", r.Reserved71);
  f.Number("ReadSecurity", r.ReadSecurity);
  f.Flags("ReadFlags", r.ReadFlags);
  f.Number("WriteSecurity", r.WriteSecurity);
  f.Flags("WriteFlags", r.WriteFlags);
  f.Number("SysopSecurity", r.SysopSecurity);
  f.Flags("SysopFlags", r.SysopFlags);
  f.Text("OriginLine", r.OriginLine);
  f.Number("AkaNumber", r.AkaNumber);
  f.Reserved("Reserved143", r.Reserved143);
  f.Reserved("Reserved144", r.Reserved144);
  f.Char("MarkChar1", r.MarkChar1);
  f.Char("MarkChar2", r.MarkChar2);
  f.Reserved("Reserved147", r.Reserved147);
  f.Reserved("Reserved163", r.Reserved163);
}

void Describe(const qlx::MenuRecord& r, Fields& f) {
  f.Number("ItemType", r.ItemType);
  f.Number("Security", r.Security);
  f.Flags("Flags", r.Flags);
  f.Text("DisplayText", r.DisplayText);
  f.Char("HotKey", r.HotKey);
  f.Text("ItemData", r.ItemData);
  f.Number("Foreground", r.Foreground);
  f.Number("Background", r.Background);
  f.Reserved("Reserved192", r.Reserved192);
  f.Reserved("Reserved193", r.Reserved193);
  f.Reserved("Reserved195", r.Reserved195);
  f.Reserved("Reserved197", r.Reserved197);
  f.Reserved("Reserved198", r.Reserved198);
}

// ---------------------------------------------------------------------------
// Files.

bool g_json = false;

void Report(const std::string& path, const std::string& problem) {
  std::cout.flush();
  std::cerr << "qlxdump: " << path << ": " << problem << "\n";
}

// The entry of `dir` whose name equals `name` without regard to case.
std::optional<fs::path> FindSibling(const fs::path& dir, std::string_view upper_name) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? "." : dir, ec)) {
    std::string n = dos::UpCase(entry.path().filename().string());
    if (n == upper_name) return entry.path();
  }
  return std::nullopt;
}

// A file of whole records, read one record at a time.
class RecordReader {
 public:
  RecordReader(const std::string& path, size_t record_size) : path_(path), size_(record_size) {}
  // Checks that the file opens and holds whole records; reports otherwise.
  bool Open(uint64_t& count) {
    std::error_code ec;
    uint64_t bytes = fs::file_size(path_, ec);
    if (ec) return Report(path_, ec.message()), false;
    in_.open(path_, std::ios::binary);
    if (!in_) return Report(path_, "cannot be opened"), false;
    if (bytes % size_ != 0) {
      Report(path_, std::to_string(bytes) + " bytes is not a whole number of " +
                        std::to_string(size_) + "-byte records (" + std::to_string(bytes / size_) +
                        " records and " + std::to_string(bytes % size_) +
                        " bytes more); no record shown");
      return false;
    }
    count = bytes / size_;
    return true;
  }
  template <class Record>
  bool Next(Record& r) {
    static_assert(alignof(Record) == 1);
    char buffer[sizeof(Record)];
    if (!in_.read(buffer, sizeof buffer)) return Report(path_, "read failed"), false;
    r = qlx::FromBytes<Record>(buffer);
    return true;
  }

 private:
  std::string path_;
  size_t size_;
  std::ifstream in_;
};

void PrintHeading(const std::string& path, const char* kind, uint64_t count, size_t size) {
  if (g_json) return;
  std::cout << "== " << path << ": " << kind << ", " << count << " record" << (count == 1 ? "" : "s")
            << " of " << size << " bytes\n";
}

void PrintRecord(const std::string& path, const char* kind, uint64_t index, Fields& f) {
  if (g_json) {
    Json line = Json::object();
    line["file"] = path;
    line["kind"] = kind;
    line["record"] = index;
    for (auto& [key, value] : f.json().items()) line[key] = value;
    std::cout << line.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
  } else {
    std::cout << "\n-- record " << index << "\n";
    f.PrintText(std::cout);
  }
}

template <class Record>
bool DumpRecords(const std::string& path, const char* kind) {
  RecordReader reader(path, sizeof(Record));
  uint64_t count = 0;
  if (!reader.Open(count)) return false;
  PrintHeading(path, kind, count, sizeof(Record));
  for (uint64_t i = 0; i < count; ++i) {
    Record r;
    if (!reader.Next(r)) return false;
    Fields f;
    Describe(r, f);
    PrintRecord(path, kind, i, f);
  }
  if (!g_json) std::cout << "\n";
  return true;
}

// A message area: its headers, each with the text it points at in the text
// file beside it (MSGHnnn.BBS and MSGTnnn.BBS).
bool DumpMessageArea(const fs::path& header_path, const std::string& number) {
  const std::string path = header_path.string();
  auto text_path = FindSibling(header_path.parent_path(), "MSGT" + number + ".BBS");
  if (!text_path) return Report(path, "its text file MSGT" + number + ".BBS is missing"), false;
  std::ifstream text(*text_path, std::ios::binary);
  std::error_code ec;
  uint64_t text_size = fs::file_size(*text_path, ec);
  if (!text || ec) return Report(text_path->string(), "cannot be opened"), false;

  RecordReader reader(path, sizeof(qlx::MessageHeaderRecord));
  uint64_t count = 0;
  if (!reader.Open(count)) return false;
  const char* kind = "MessageHeaderRecord";
  PrintHeading(path, kind, count, sizeof(qlx::MessageHeaderRecord));
  bool whole = true;
  for (uint64_t i = 0; i < count; ++i) {
    qlx::MessageHeaderRecord r;
    if (!reader.Next(r)) return false;
    Fields f;
    Describe(r, f);
    int64_t offset = r.TextOffset, length = r.TextLength;
    if (offset < 0 || length < 1 || static_cast<uint64_t>(offset + length) > text_size) {
      Report(path, "record " + std::to_string(i) + " points beyond the end of " +
                       text_path->filename().string());
      whole = false;
    } else {
      // The stretch ends in the closing 0 byte, which is not part of the text.
      std::string body(static_cast<size_t>(length), '\0');
      text.seekg(offset);
      text.read(body.data(), length);
      if (body.back() == '\0') body.pop_back();
      f.Body("Text", body);
    }
    PrintRecord(path, kind, i, f);
  }
  if (!g_json) std::cout << "\n";
  return whole;
}

bool IsDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Dump(const std::string& path) {
  fs::path p(path);
  std::string name = dos::UpCase(p.filename().string());
  std::error_code ec;
  if (!fs::exists(p, ec)) return Report(path, "no such file"), false;
  if (!fs::is_regular_file(p, ec)) return Report(path, "is not a file"), false;

  if (name == "USERS.BBS") return DumpRecords<qlx::UserRecord>(path, "UserRecord");
  if (name == "USERSEXT.BBS") return DumpRecords<qlx::UserExtRecord>(path, "UserExtRecord");
  if (name == "FILEPATH.QLX") return DumpRecords<qlx::FilePathRecord>(path, "FilePathRecord");
  if (name == "FILES.QLX") return DumpRecords<qlx::FileAreaRecord>(path, "FileAreaRecord");
  if (name == "MESSAGES.QLX") return DumpRecords<qlx::MessageAreaRecord>(path, "MessageAreaRecord");
  if (name == "LASTCOMB.BBS") {
    uint64_t size = fs::file_size(p, ec);
    if (!g_json)
      std::cout << "== " << path << ": " << size << " bytes"
                << (size == 0 ? " (empty, as the converters leave it)" : "") << "\n\n";
    return true;
  }
  // FILEnnn.BBS: an area's file list; FILE<code>.QLX: records of a
  // category that was no area number, waiting to be renamed.
  if ((name.size() == 11 && name.starts_with("FILE") && name.ends_with(".BBS") &&
       IsDigits(name.substr(4, 3))) ||
      (name.starts_with("FILE") && name.ends_with(".QLX")))
    return DumpRecords<qlx::FileListRecord>(path, "FileListRecord");
  if (name.size() == 11 && (name.starts_with("MSGH") || name.starts_with("MSGT")) &&
      name.ends_with(".BBS") && IsDigits(name.substr(4, 3))) {
    std::string number = name.substr(4, 3);
    if (name.starts_with("MSGH")) return DumpMessageArea(p, number);
    auto header = FindSibling(p.parent_path(), "MSGH" + number + ".BBS");
    if (!header) return Report(path, "its header file MSGH" + number + ".BBS is missing"), false;
    return DumpMessageArea(*header, number);
  }
  if (name.ends_with(".MNU")) return DumpRecords<qlx::MenuRecord>(path, "MenuRecord");
  Report(path, "not a file the converters write (USERS.BBS, USERSEXT.BBS, LASTCOMB.BBS, "
               "FILEPATH.QLX, FILES.QLX, FILEnnn.BBS, FILE*.QLX, MSGHnnn.BBS, MSGTnnn.BBS, "
               "MESSAGES.QLX, *.MNU)");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--json") {
      g_json = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << "usage: qlxdump [--json] <file>...\n";
      return 0;
    } else if (a.starts_with("--")) {
      std::cerr << "qlxdump: unknown option " << a << "\nusage: qlxdump [--json] <file>...\n";
      return 2;
    } else {
      files.emplace_back(a);
    }
  }
  if (files.empty()) {
    std::cerr << "usage: qlxdump [--json] <file>...\n";
    return 2;
  }
  bool all = true;
  for (const std::string& f : files) all = Dump(f) && all;
  std::cout.flush();
  return all ? 0 : 1;
}
