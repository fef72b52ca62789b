// qlxdump [--json] [--summary] [--type KIND] FILE...: shows the records of
// the files the converters write and of every source they read, one block
// per record with the field names (or, with --json, one JSON object per
// line); --summary gives one line per file instead. The kind of a file is
// told by its name unless --type names it; the record layouts are the
// subsystems' own. It only reads.
//
// Exit code: 0 when every file was shown whole; 1 when a file could not be
// read, was not recognised, or is not a whole number of records (reported,
// none of its records shown); 2 for a wrong command line.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "common/config.h"
#include "common/routines.h"
#include "filebases/rbbs_sources.h"
#include "platform/console.h"
#include "tools/options/command_line.h"
#include "tools/records/fields.h"
#include "tools/records/installation.h"
#include "tools/records/kinds.h"
#include "tools/records/streams.h"
#include "tools/records/summary.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using namespace qlx::records;

namespace {

// ---------------------------------------------------------------------------
// Standard output through one large buffer: a dump of a large base is
// millions of lines.

class Output {
 public:
  ~Output() { Flush(); }
  std::string& buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kLimit) Flush();
  }
  void Flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
    std::fflush(stdout);
  }

 private:
  static constexpr size_t kLimit = 1 << 20;
  std::string buffer_;
};
Output g_out;

struct Options {
  bool json = false;
  bool summary = false;
  std::optional<Kind> type;
};
Options g_options;

void Report(const std::string& path, const std::string& problem) {
  g_out.Flush();
  std::cerr << "qlxdump: " << path << ": " << problem << "\n";
}

void AppendNumber(std::string& out, int64_t v) {
  char s[24];
  auto r = std::to_chars(s, s + sizeof s, v);
  out.append(s, r.ptr);
}

void AppendHex(std::string& out, uint64_t v, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "0x";
  for (int i = digits - 1; i >= 0; --i) out += kDigits[(v >> (4 * i)) & 0xF];
}

void AppendHexBytes(std::string& out, const unsigned char* p, size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
}

// Code page 437 as UTF-8: plain ASCII as it is, the rest through the
// console's table.
void AppendUtf8(std::string& out, std::string_view cp437) {
  size_t i = 0;
  while (i < cp437.size()) {
    size_t run = i;
    while (run < cp437.size() && static_cast<unsigned char>(cp437[run]) >= 0x20 &&
           static_cast<unsigned char>(cp437[run]) < 0x7F)
      ++run;
    out.append(cp437.data() + i, run - i);
    if (run < cp437.size()) out += dos::Cp437ToUtf8(cp437.substr(run++, 1));
    i = run;
  }
}

std::string Utf8(std::string_view cp437) {
  std::string s;
  AppendUtf8(s, cp437);
  return s;
}

void AppendDay(std::string& out, Day d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04u-%02u-%02u", d / 10000, d / 100 % 100, d % 100);
  out += s;
}

std::optional<std::string> PackedDateText(uint16_t v) {
  auto d = DayOfPacked(v);
  if (!d) return std::nullopt;
  std::string s;
  AppendDay(s, *d);
  return s;
}

std::optional<std::string> DateTimeText(uint32_t v) {
  unsigned time = v & 0xFFFF;
  auto d = DayOfDateTime(v);
  unsigned hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  if (!d || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  std::string s;
  AppendDay(s, *d);
  char t[16];
  std::snprintf(t, sizeof t, " %02u:%02u:%02u", hour, minute, second);
  return s + t;
}

// ---------------------------------------------------------------------------
// The two forms of a record: text lines into the output buffer, or one
// JSON object.

// The width of the longest field name of a layout, for the text form.
struct NameWidth {
  size_t width = 0;
  void Add(const char* name) { width = std::max(width, std::string_view(name).size()); }
  void Text(const char* n, std::string_view) { Add(n); }
  void Char(const char* n, char) { Add(n); }
  void Number(const char* n, int64_t) { Add(n); }
  void CheckValue(const char* n, uint32_t) { Add(n); }
  void Flags(const char* n, const unsigned char*, size_t) { Add(n); }
  void PackedDate(const char* n, uint16_t) { Add(n); }
  void DateTime(const char* n, uint32_t) { Add(n); }
  void Reserved(const char* n, const unsigned char*, size_t, std::optional<int64_t>) { Add(n); }
  void Directory(const char* n, const DirectoryState&) { Add(n); }
};

class TextFields {
 public:
  TextFields(std::string& out, size_t width) : out_(out), width_(width) {}
  void Text(const char* name, std::string_view cp437) {
    Name(name);
    out_ += '"';
    AppendUtf8(out_, cp437);
    out_ += "\"\n";
  }
  void Char(const char* name, char c) {
    Name(name);
    out_ += '"';
    AppendUtf8(out_, std::string_view(&c, 1));
    out_ += "\"  (";
    AppendHex(out_, static_cast<unsigned char>(c), 2);
    out_ += ")\n";
  }
  void Number(const char* name, int64_t v) {
    Name(name);
    AppendNumber(out_, v);
    out_ += '\n';
  }
  void CheckValue(const char* name, uint32_t v) {
    Name(name);
    AppendHex(out_, v, 8);
    out_ += '\n';
  }
  void Flags(const char* name, const unsigned char* p, size_t n) {
    Name(name);
    AppendHexBytes(out_, p, n);
    out_ += '\n';
  }
  void PackedDate(const char* name, uint16_t v) {
    Name(name);
    if (auto d = DayOfPacked(v)) {
      AppendDay(out_, *d);
    } else {
      out_ += "no date (";
      AppendHex(out_, v, 4);
      out_ += ')';
    }
    out_ += '\n';
  }
  void DateTime(const char* name, uint32_t v) {
    Name(name);
    if (auto t = DateTimeText(v)) {
      out_ += *t;
    } else {
      out_ += "no date-time (";
      AppendHex(out_, v, 8);
      out_ += ')';
    }
    out_ += '\n';
  }
  // Shown only where it is not zero.
  void Reserved(const char* name, const unsigned char* p, size_t n, std::optional<int64_t>) {
    if (std::all_of(p, p + n, [](unsigned char c) { return c == 0; })) return;
    Flags(name, p, n);
  }
  void Directory(const char* name, const DirectoryState& d) {
    Name(name);
    out_ += '"';
    AppendUtf8(out_, d.text);
    out_ += "\"  -> ";
    if (d.posix.empty()) {
      out_ += "not found (DOS error ";
      AppendNumber(out_, d.error);
      out_ += "): ";
      out_ += d.where;
      out_ += '\n';
      return;
    }
    out_ += d.posix;
    out_ += !d.exists    ? "  (missing)\n"
            : d.writable ? "  (exists, writable)\n"
                         : "  (exists, not writable)\n";
  }

 private:
  void Name(const char* name) {
    size_t n = std::string_view(name).size();
    out_ += "  ";
    out_ += name;
    out_.append(width_ - n + 2, ' ');
  }
  std::string& out_;
  size_t width_;
};

class JsonFields {
 public:
  explicit JsonFields(Json& j) : j_(j) {}
  void Text(const char* name, std::string_view cp437) { j_[name] = Utf8(cp437); }
  void Char(const char* name, char c) { j_[name] = Utf8(std::string_view(&c, 1)); }
  void Number(const char* name, int64_t v) { j_[name] = v; }
  void CheckValue(const char* name, uint32_t v) { j_[name] = v; }
  void Flags(const char* name, const unsigned char* p, size_t n) {
    j_[name] = std::vector<unsigned>(p, p + n);
  }
  void PackedDate(const char* name, uint16_t v) {
    auto t = PackedDateText(v);
    j_[name] = t ? Json(*t) : Json(nullptr);
  }
  void DateTime(const char* name, uint32_t v) {
    auto t = DateTimeText(v);
    j_[name] = t ? Json(*t) : Json(nullptr);
  }
  void Reserved(const char* name, const unsigned char* p, size_t n, std::optional<int64_t> numeric) {
    if (numeric) {
      j_[name] = *numeric;
    } else {
      Flags(name, p, n);
    }
  }
  void Directory(const char* name, const DirectoryState& d) {
    j_[name] = {{"dos", Utf8(d.text)},
                {"linux", d.posix.empty() ? Json(nullptr) : Json(d.posix)},
                {"exists", d.exists},
                {"writable", d.writable}};
  }

 private:
  Json& j_;
};

// ---------------------------------------------------------------------------
// One file: its heading, its records (or lines), or its summary line.

class FileDump {
 public:
  FileDump(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {}

  void Heading(const std::string& what) {
    if (g_options.json || g_options.summary) return;
    std::string& out = g_out.buffer();
    out += "== ";
    out += path_;
    out += ": ";
    out += what;
    out += '\n';
  }

  // A record (or line) `index` whose fields `visit(visitor)` hands over,
  // and an optional text below the fields (a message's text).
  template <class Visit>
  void Item(const char* unit, uint64_t index, size_t width, Visit&& visit,
            const std::string* body = nullptr) {
    if (g_options.summary) return;
    std::string& out = g_out.buffer();
    if (g_options.json) {
      Json line = Json::object();
      line["file"] = path_;
      line["kind"] = InfoOf(kind_).title;
      line[unit] = index;
      JsonFields f(line);
      visit(f);
      if (body) line["Text"] = Utf8(*body);
      out += line.dump(-1, ' ', false, Json::error_handler_t::replace);
      out += '\n';
    } else {
      out += "\n-- ";
      out += unit;
      out += ' ';
      AppendNumber(out, static_cast<int64_t>(index));
      out += '\n';
      TextFields f(out, width);
      visit(f);
      if (body) AppendBody(out, *body);
    }
    g_out.MaybeFlush();
  }

  void Count(const char* passed_over, std::optional<Day> day) {
    ++records_;
    if (passed_over) {
      ++passed_[passed_over];
    } else {
      ++in_use_;
    }
    if (day) {
      first_ = std::min(first_.value_or(*day), *day);
      last_ = std::max(last_.value_or(*day), *day);
    }
  }
  void Note(std::string note) { notes_.push_back(std::move(note)); }

  void End(const char* unit) {
    if (!g_options.summary) {
      if (!g_options.json) g_out.buffer() += '\n';
      return;
    }
    std::string& out = g_out.buffer();
    const std::string units = std::string(unit) + "s";
    if (g_options.json) {
      Json line = {{"file", path_}, {"kind", InfoOf(kind_).title}, {units, records_}, {"in_use", in_use_}};
      Json passed = Json::object();
      for (const auto& [why, n] : passed_) passed[why] = n;
      line["passed_over"] = passed;
      line["first_date"] = first_ ? Json(DayText(*first_)) : Json(nullptr);
      line["last_date"] = last_ ? Json(DayText(*last_)) : Json(nullptr);
      line["notes"] = notes_;
      out += line.dump(-1, ' ', false, Json::error_handler_t::replace);
      out += '\n';
      return;
    }
    out += path_;
    out += ": ";
    out += InfoOf(kind_).title;
    out += ", ";
    AppendNumber(out, static_cast<int64_t>(records_));
    out += ' ' + units + ", ";
    AppendNumber(out, static_cast<int64_t>(in_use_));
    out += " in use";
    for (const auto& [why, n] : passed_) {
      out += ", ";
      AppendNumber(out, static_cast<int64_t>(n));
      out += " passed over (" + why + ")";
    }
    if (first_) out += ", dates " + DayText(*first_) + " to " + DayText(*last_);
    for (const std::string& note : notes_) out += ", " + note;
    out += '\n';
  }

  const std::string& path() const { return path_; }
  Kind kind() const { return kind_; }

 private:
  static std::string DayText(Day d) {
    std::string s;
    AppendDay(s, d);
    return s;
  }
  // Lines end at CR, LF or CR LF, as the message bases write them.
  static void AppendBody(std::string& out, const std::string& text) {
    out += "  Text:\n";
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
        if (i < text.size() || i > start) {
          out += "    | ";
          AppendUtf8(out, std::string_view(text).substr(start, i - start));
          out += '\n';
        }
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
      }
    }
  }

  std::string path_;
  Kind kind_;
  uint64_t records_ = 0, in_use_ = 0;
  std::map<std::string, uint64_t> passed_;
  std::optional<Day> first_, last_;
  std::vector<std::string> notes_;
};

template <class Record>
size_t WidthOf() {
  static const size_t width = [] {
    NameWidth w;
    VisitFields(qlx::ZeroRecord<Record>(), w);
    return w.width;
  }();
  return width;
}

std::string RecordsHeading(const char* title, uint64_t count, size_t size) {
  return std::string(title) + ", " + std::to_string(count) + " record" + (count == 1 ? "" : "s") + " of " +
         std::to_string(size) + " bytes";
}

// Opens a record file; a file of a torn last record is reported (and, but
// for a summary, none of its records shown).
bool OpenRecords(RecordStream& in, FileDump& dump) {
  std::string error;
  if (!in.Open(dump.path(), error)) return Report(dump.path(), error), false;
  if (in.size_known() && in.extra_bytes() != 0) {
    std::string torn = std::to_string(in.bytes()) + " bytes is not a whole number of " +
                       std::to_string(in.record_size()) + "-byte records (" +
                       std::to_string(in.whole_records()) + " records and " +
                       std::to_string(in.extra_bytes()) + " bytes more)";
    if (!g_options.summary) return Report(dump.path(), torn + "; no record shown"), false;
    Report(dump.path(), torn);
    dump.Note(std::to_string(in.extra_bytes()) + " bytes of a torn last record");
  }
  return true;
}

bool TornAtEnd(const RecordStream& in, const FileDump& dump) {
  if (in.size_known() || in.extra_bytes() == 0) return false;
  Report(dump.path(), std::to_string(in.bytes()) + " bytes is not a whole number of " +
                          std::to_string(in.record_size()) + "-byte records (" + std::to_string(in.index()) +
                          " records and " + std::to_string(in.extra_bytes()) + " bytes more)");
  return true;
}

template <class Record>
bool DumpRecords(FileDump& dump) {
  RecordStream in(sizeof(Record));
  if (!OpenRecords(in, dump)) return false;
  bool whole = in.extra_bytes() == 0;
  if (in.size_known())
    dump.Heading(RecordsHeading(InfoOf(dump.kind()).title, in.whole_records(), sizeof(Record)));
  Record r;
  while (in.Next(r)) {
    uint64_t i = in.index() - 1;
    dump.Count(PassedOver(r, i), DayOf(r));
    dump.Item("record", i, WidthOf<Record>(), [&](auto& v) { VisitFields(r, v); });
  }
  if (TornAtEnd(in, dump)) whole = false;
  dump.End("record");
  return whole;
}

// The entry of `dir` whose name equals `upper_name` without regard to case.
std::optional<std::string> FindSibling(const std::string& path, std::string_view upper_name) {
  fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir.empty() ? "." : dir, ec))
    if (UpperName(entry.path().filename().string()) == upper_name) return entry.path().string();
  return std::nullopt;
}

// A Quilex message area: its headers, each with the text it points at in
// the text file beside it (MSGHnnn.BBS and MSGTnnn.BBS).
bool DumpMessageArea(FileDump& dump, const std::string& header_path, const std::string& number) {
  auto text_path = FindSibling(header_path, "MSGT" + number + ".BBS");
  if (!text_path) return Report(header_path, "its text file MSGT" + number + ".BBS is missing"), false;
  std::ifstream text(*text_path, std::ios::binary);
  std::error_code ec;
  uint64_t text_size = fs::file_size(*text_path, ec);
  if (!text || ec) return Report(*text_path, "cannot be opened"), false;

  FileDump area(header_path, dump.kind());
  RecordStream in(sizeof(qlx::MessageHeaderRecord));
  if (!OpenRecords(in, area)) return false;
  area.Heading(RecordsHeading(InfoOf(area.kind()).title, in.whole_records(), in.record_size()));
  bool whole = in.extra_bytes() == 0;
  qlx::MessageHeaderRecord r;
  while (in.Next(r)) {
    uint64_t i = in.index() - 1;
    area.Count(PassedOver(r, i), DayOf(r));
    int64_t offset = r.TextOffset, length = r.TextLength;
    std::optional<std::string> body;
    if (offset < 0 || length < 1 || static_cast<uint64_t>(offset + length) > text_size) {
      Report(header_path, "record " + std::to_string(i) + " points beyond the end of " +
                              fs::path(*text_path).filename().string());
      whole = false;
    } else if (!g_options.summary) {
      // The stretch ends in the closing 0 byte, which is not part of the text.
      body.emplace(static_cast<size_t>(length), '\0');
      text.seekg(offset);
      text.read(body->data(), length);
      if (body->back() == '\0') body->pop_back();
    }
    area.Item(
        "record", i, WidthOf<qlx::MessageHeaderRecord>(), [&](auto& v) { VisitFields(r, v); },
        body ? &*body : nullptr);
  }
  area.End("record");
  return whole;
}

// The Hudson base: MSGHDR.BBS, each header with the text of its blocks in
// MSGTXT.BBS.
bool DumpHudson(FileDump& dump, const std::string& header_path) {
  // Standard input has no file beside it: its headers come without texts.
  auto text_path = header_path == "-" ? std::nullopt : FindSibling(header_path, "MSGTXT.BBS");
  std::ifstream blocks;
  uint64_t block_count = 0;
  if (text_path) {
    blocks.open(*text_path, std::ios::binary);
    std::error_code ec;
    block_count = fs::file_size(*text_path, ec) / sizeof(qlx::HudsonTextBlock);
  } else if (!g_options.summary && header_path != "-") {
    Report(header_path, "MSGTXT.BBS is missing beside it: headers shown without their texts");
  }
  RecordStream in(sizeof(qlx::HudsonHeaderRecord));
  if (!OpenRecords(in, dump)) return false;
  dump.Heading(RecordsHeading(InfoOf(dump.kind()).title, in.whole_records(), in.record_size()));
  bool whole = in.extra_bytes() == 0;
  qlx::HudsonHeaderRecord r;
  while (in.Next(r)) {
    uint64_t i = in.index() - 1;
    dump.Count(PassedOver(r, i), DayOf(r));
    std::optional<std::string> body;
    if (text_path && !g_options.summary) {
      if (r.FirstBlock + static_cast<uint64_t>(r.BlockCount) > block_count) {
        Report(header_path, "record " + std::to_string(i) + " points beyond the end of MSGTXT.BBS");
        whole = false;
      } else {
        body.emplace();
        blocks.seekg(static_cast<std::streamoff>(r.FirstBlock * sizeof(qlx::HudsonTextBlock)));
        for (unsigned b = 0; b < r.BlockCount; ++b) {
          char bytes[sizeof(qlx::HudsonTextBlock)];
          blocks.read(bytes, sizeof bytes);
          *body += qlx::FromBytes<qlx::HudsonTextBlock>(bytes).Characters.view();
        }
      }
    }
    dump.Item(
        "record", i, WidthOf<qlx::HudsonHeaderRecord>(), [&](auto& v) { VisitFields(r, v); },
        body ? &*body : nullptr);
  }
  if (TornAtEnd(in, dump)) whole = false;
  dump.End("record");
  return whole;
}

// CONFIG.QLX: every field the converters read; each directory with the
// Linux folder it leads to here.
bool DumpConfig(FileDump& dump) {
  qlx::ConfigRecord config{};
  std::string error;
  std::string posix = dump.path() == "-" ? "/dev/stdin" : dump.path();
  if (!ReadConfigRecord(posix, config, error)) return Report(dump.path(), error), false;
  dump.Heading("ConfigRecord, the fields the converters read");
  dump.Count(nullptr, std::nullopt);
  auto visit = [&](auto& v) {
    v.Text("VersionText", qlx::VersionText(config));
    v.Directory("MenuPath", ResolveDirectory(qlx::MenuPath(config)));
    v.Directory("MessagePath", ResolveDirectory(qlx::MessagePath(config)));
    v.Directory("FileBasePath", ResolveDirectory(qlx::FileBasePath(config)));
    v.Directory("UserBasePath", ResolveDirectory(qlx::UserBasePath(config)));
    v.Number("SnowCheck", qlx::SnowCheck(config));
    auto flags = qlx::DefaultUserFlags(config);
    v.Flags("DefaultUserFlags", flags.data(), flags.size());
    v.Number("DefaultExt30", qlx::DefaultExt30(config));
    v.Number("DefaultExt60", qlx::DefaultExt60(config));
    auto ext105 = qlx::DefaultExt105(config);
    v.Flags("DefaultExt105", ext105.data(), ext105.size());
  };
  NameWidth w;
  visit(w);
  dump.Item("record", 0, w.width, visit);
  dump.End("record");
  return true;
}

// A text source, line by line, each line with what the converter reads
// from it.
template <class Describe>
bool DumpLines(FileDump& dump, size_t max, Describe&& describe) {
  LineStream in;
  std::string error;
  if (!in.Open(dump.path(), error)) return Report(dump.path(), error), false;
  dump.Heading(std::string(InfoOf(dump.kind()).title) + "s");
  std::string line;
  while (in.Next(line, max)) describe(in.number(), line);
  dump.End("line");
  return true;
}

bool DumpTextList(FileDump& dump, uint8_t description_start) {
  return DumpLines(dump, 255, [&](uint64_t n, const std::string& line) {
    qlx::TextListEntry entry;
    bool is_entry = qlx::ReadTextListEntry(line, description_start, entry);
    dump.Count(is_entry ? nullptr : "no file entry", std::nullopt);
    dump.Item("line", n, 11, [&](auto& v) {
      v.Text("Line", line);
      if (is_entry) {
        v.Text("FileName", entry.name);
        v.Text("Description", entry.description);
      }
    });
  });
}

bool DumpLidx(FileDump& dump) {
  return DumpLines(dump, qlx::kLidxLineLength, [&](uint64_t n, const std::string& line) {
    std::string directory = qlx::LidxDirectory(line);
    dump.Count(directory.empty() ? "names no directory" : nullptr, std::nullopt);
    dump.Item("line", n, 13, [&](auto& v) {
      v.Text("Line", line);
      v.Text("DirectoryPath", directory);
    });
  });
}

bool DumpDirCat(FileDump& dump) {
  return DumpLines(dump, qlx::kDirCatLineLength, [&](uint64_t n, const std::string& line) {
    qlx::DirCatEntry entry = qlx::CutDirCatLine(line);
    dump.Count(entry.number_text.empty() ? "no area number" : nullptr, std::nullopt);
    dump.Item("line", n, 10, [&](auto& v) {
      v.Text("Line", line);
      v.Text("AreaNumber", entry.number_text);
      v.Text("AreaName", entry.name);
    });
  });
}

bool DumpMasterDirectory(FileDump& dump) {
  return DumpLines(dump, qlx::kMasterBufferSize, [&](uint64_t n, const std::string& line) {
    qlx::MasterDirectoryLine fields = qlx::SplitMasterDirectoryLine(line);
    bool bookkeeping = qlx::IsBookkeepingLine(fields);
    uint16_t date = qlx::MasterDirectoryDate(fields.date);
    dump.Count(bookkeeping ? "bookkeeping" : nullptr, DayOfPacked(date));
    dump.Item("line", n, 11, [&](auto& v) {
      v.Text("FileName", fields.name);
      v.Text("FileSize", fields.size);
      v.PackedDate("FileDate", date);
      v.Text("Description", fields.description);
      v.Text("Category", fields.category);
      v.Number("Bookkeeping", bookkeeping);
    });
  });
}

bool DumpLastComb(FileDump& dump) {
  std::error_code ec;
  uint64_t size = fs::file_size(dump.path(), ec);
  if (ec) return Report(dump.path(), ec.message()), false;
  dump.Heading(std::to_string(size) + " bytes" + (size == 0 ? " (empty, as the converters leave it)" : ""));
  if (!g_options.summary && !g_options.json) g_out.buffer() += '\n';
  if (g_options.summary) {
    dump.Note(std::to_string(size) + " bytes");
    dump.End("record");
  }
  return true;
}

bool Dump(const std::string& path) {
  std::optional<Kind> kind = g_options.type;
  if (!kind) {
    if (path == "-") return Report(path, "standard input needs --type"), false;
    std::error_code ec;
    if (!fs::exists(path, ec)) return Report(path, "no such file"), false;
    if (!fs::is_regular_file(path, ec)) return Report(path, "is not a file"), false;
    kind = KindFromName(path);
  }
  if (!kind) {
    Report(path, "not a file of a known kind (see --help for the names; --type names the kind)");
    return false;
  }
  FileDump dump(path, *kind);
  const std::string name = UpperName(fs::path(path).filename().string());
  switch (*kind) {
    case Kind::kUsers:
      return DumpRecords<qlx::UserRecord>(dump);
    case Kind::kUsersExt:
      return DumpRecords<qlx::UserExtRecord>(dump);
    case Kind::kLastComb:
      return DumpLastComb(dump);
    case Kind::kFilePaths:
      return DumpRecords<qlx::FilePathRecord>(dump);
    case Kind::kFileAreas:
      return DumpRecords<qlx::FileAreaRecord>(dump);
    case Kind::kFileList:
      return DumpRecords<qlx::FileListRecord>(dump);
    case Kind::kMessageAreas:
      return DumpRecords<qlx::MessageAreaRecord>(dump);
    case Kind::kMessageArea: {
      auto number = AreaDigits(name, "MSGH");
      if (number) return DumpMessageArea(dump, path, *number);
      number = AreaDigits(name, "MSGT");
      if (!number) return Report(path, "a message area is named MSGHnnn.BBS or MSGTnnn.BBS"), false;
      auto header = FindSibling(path, "MSGH" + *number + ".BBS");
      if (!header) return Report(path, "its header file MSGH" + *number + ".BBS is missing"), false;
      return DumpMessageArea(dump, *header, *number);
    }
    case Kind::kMenu:
      return DumpRecords<qlx::MenuRecord>(dump);
    case Kind::kConfig:
      return DumpConfig(dump);
    case Kind::kRbbsUsers:
      return DumpRecords<qlx::RbbsUserRecord>(dump);
    case Kind::kSpitfireUsers:
      return DumpRecords<qlx::SpitfireUserRecord>(dump);
    case Kind::kRaFileAreas:
      return DumpRecords<qlx::RaFileAreaRecord>(dump);
    case Kind::kLidx:
      return DumpLidx(dump);
    case Kind::kDirCat:
      return DumpDirCat(dump);
    case Kind::kMasterDirectory:
      return DumpMasterDirectory(dump);
    case Kind::kFilesBbs:
      return DumpTextList(dump, qlx::kFilesBbsDescriptionStart);
    case Kind::kSfFilesBbs:
      return DumpTextList(dump, qlx::kSfFilesDescriptionStart);
    case Kind::kHudson: {
      if (name == "MSGTXT.BBS") {
        auto header = FindSibling(path, "MSGHDR.BBS");
        if (!header) return Report(path, "MSGHDR.BBS is missing beside it"), false;
        FileDump headers(*header, *kind);
        return DumpHudson(headers, *header);
      }
      return DumpHudson(dump, path);
    }
    case Kind::kRaMessageAreas:
      return DumpRecords<qlx::RaMessageAreaRecord>(dump);
    case Kind::kStandardMenu:
      return DumpRecords<qlx::StandardMenuRecord>(dump);
  }
  return false;
}

std::string KindsHelp() {
  std::string s = "Kinds for --type (normally told by the file's name):\n";
  for (const KindInfo& k : AllKinds()) s += "  " + std::string(k.type) + "  (" + k.title + ")\n";
  return s;
}

}  // namespace

// Whatever the libraries throw beyond the expected (no memory left, a file
// system failure) ends the run with its text and the exit code of "a file could not be shown"
// rather than an abort.
int main(int argc, char** argv) try {
  CLI::App app{
      "Shows the records of Quilex files and of the BBS files the converters read, one block "
      "per record with the field names, or one JSON object per line."};
  qlx::tools::SetUpCommandLine(app, "qlxdump");
  app.footer(KindsHelp());
  std::vector<std::string> files;
  std::string type;
  app.add_flag("--json", g_options.json, "one JSON object per record (JSON Lines)");
  app.add_flag("--summary", g_options.summary,
               "one line per file: kind, records, records in use, passed over, dates");
  app.add_option("--type", type, "the kind of every file named (for a renamed copy or -)");
  app.add_option("file", files, "files to show; - is standard input (with --type)")->required();
  // The names --type takes, one a line, for the shell's completion.
  app.add_flag_callback("--list-types",
                        [] {
                          for (const KindInfo& k : AllKinds()) std::cout << k.type << "\n";
                          throw CLI::Success();
                        })
      ->group("");
  if (std::optional<int> done = qlx::tools::ParseCommandLine(app, argc, argv)) return *done;
  if (!type.empty()) {
    g_options.type = KindFromType(type);
    if (!g_options.type) {
      std::cerr << "qlxdump: unknown kind " << type << "\n" << KindsHelp();
      return 2;
    }
  }
  bool all = true;
  for (const std::string& f : files) all = Dump(f) && all;
  g_out.Flush();
  return all ? 0 : 1;
} catch (const std::exception& e) {
  std::cerr << "qlxdump: " << e.what() << "\n";
  return 1;
}
