/*
 * Dumps the text sources a line at a time, showing beside each line what the converter's own
 * functions make of it. DumpLines picks the reader by the file's kind, and each reader hands
 * DumpEachLine two callables that share local variables: the first parses a line into them and
 * says whether it is passed over, the second turns them into fields. The second therefore relies
 * on the first having just run on the same line.
 */
#include <array>
#include <string>

#include "filebases/rbbs_sources.h"
#include "tools/qlxdump/dumpers.h"
#include "tools/records/summary.h"

namespace qlxdump {

using qlx::records::Kind;

namespace {

// A text source's reading of one line: why the converter passes it over
// (null when it takes it), the date it carries, and its fields.
struct LineReading {
  // Also the key under which the summary counts the line.
  const char* passed_over = nullptr;
  std::optional<qlx::records::Day> day;
};

// Each line with what the converter reads from it: `read(line)` reads it
// as the converter does, `describe(line, fields)` then gives its fields.
template <class Read, class Describe>
Outcome DumpEachLine(FileDump& dump, size_t max, std::span<const char* const> columns, Read&& read,
                     Describe&& describe) {
  qlx::records::LineStream in;
  std::string error;
  if (!in.Open(dump.path(), error)) {
    // Nothing has begun yet, so a file that cannot be opened leaves neither heading nor summary.
    dump.Problem(error);
    return dump.outcome();
  }
  dump.Begin("line", std::string(qlx::records::InfoOf(dump.kind()).title) + "s", columns);
  std::string line;
  while (!dump.selection().Beyond(in.number() + 1) && in.Next(line, max)) {
    const LineReading reading = read(line);
    // Take stands first because it does the counting, which a summary needs although no item is
    // written.
    if (!dump.Take(in.number(), reading.passed_over, reading.day) || !dump.writing()) continue;
    // The fields are views into the line and the reader's variables, so the item is written before
    // the next line replaces them.
    dump.Item(in.number(), [&](FieldList& fields) { describe(line, fields); });
    dump.EndItem();
  }
  dump.End();
  return dump.outcome();
}

Outcome DumpTextList(FileDump& dump, uint8_t description_start) {
  static constexpr std::array<const char*, 3> kColumns = {"Line", "FileName", "Description"};
  qlx::TextListEntry entry;
  bool is_entry = false;
  return DumpEachLine(
      dump, 255, kColumns,
      [&](const std::string& line) {
        is_entry = qlx::ReadTextListEntry(line, description_start, entry);
        return LineReading{is_entry ? nullptr : "no file entry", std::nullopt};
      },
      [&](const std::string& line, FieldList& fields) {
        fields.Text("Line", line);
        // Without an entry there is no name or description to show, so the item holds the line
        // alone.
        if (!is_entry) return;
        fields.Text("FileName", entry.name);
        fields.Text("Description", entry.description);
      });
}

Outcome DumpLidx(FileDump& dump) {
  static constexpr std::array<const char*, 2> kColumns = {"Line", "DirectoryPath"};
  std::string directory;
  return DumpEachLine(
      dump, qlx::kLidxLineLength, kColumns,
      [&](const std::string& line) {
        directory = qlx::LidxDirectory(line);
        // A line that names no directory is passed over but still shown, with an empty
        // DirectoryPath.
        return LineReading{directory.empty() ? "names no directory" : nullptr, std::nullopt};
      },
      [&](const std::string& line, FieldList& fields) {
        fields.Text("Line", line);
        fields.Text("DirectoryPath", directory);
      });
}

Outcome DumpDirCat(FileDump& dump) {
  static constexpr std::array<const char*, 3> kColumns = {"Line", "AreaNumber", "AreaName"};
  qlx::DirCatEntry entry;
  return DumpEachLine(
      dump, qlx::kDirCatLineLength, kColumns,
      [&](const std::string& line) {
        entry = qlx::CutDirCatLine(line);
        return LineReading{entry.number_text.empty() ? "no area number" : nullptr, std::nullopt};
      },
      [&](const std::string& line, FieldList& fields) {
        fields.Text("Line", line);
        fields.Text("AreaNumber", entry.number_text);
        fields.Text("AreaName", entry.name);
      });
}

Outcome DumpMasterDirectory(FileDump& dump) {
  // The raw line is not among the columns: the cut pieces stand in its place.
  static constexpr std::array<const char*, 6> kColumns = {"FileName",    "FileSize", "FileDate",
                                                          "Description", "Category", "Bookkeeping"};
  qlx::MasterDirectoryLine cut;
  bool bookkeeping = false;
  uint16_t date = 0;
  return DumpEachLine(
      dump, qlx::kMasterBufferSize, kColumns,
      [&](const std::string& line) {
        cut = qlx::SplitMasterDirectoryLine(line);
        bookkeeping = qlx::IsBookkeepingLine(cut);
        date = qlx::MasterDirectoryDate(cut.date);
        // The date is handed over for bookkeeping lines too, so a date on one can widen the
        // summary's range.
        return LineReading{bookkeeping ? "bookkeeping" : nullptr, qlx::records::DayOfPacked(date)};
      },
      [&](const std::string&, FieldList& fields) {
        fields.Text("FileName", cut.name);
        fields.Text("FileSize", cut.size);
        fields.PackedDate("FileDate", date);
        fields.Text("Description", cut.description);
        fields.Text("Category", cut.category);
        // Written as 1 or 0.
        fields.Number("Bookkeeping", bookkeeping);
      });
}

}  // namespace

Outcome DumpLines(FileDump& dump) {
  switch (dump.kind()) {
    case Kind::kFilesBbs:
      // Both file lists are read alike and differ only in where the description starts.
      return DumpTextList(dump, qlx::kFilesBbsDescriptionStart);
    case Kind::kSfFilesBbs:
      return DumpTextList(dump, qlx::kSfFilesDescriptionStart);
    case Kind::kLidx:
      return DumpLidx(dump);
    case Kind::kDirCat:
      return DumpDirCat(dump);
    case Kind::kMasterDirectory:
      return DumpMasterDirectory(dump);
    default:
      dump.Problem("not a text source");
      return dump.outcome();
  }
}

}  // namespace qlxdump
