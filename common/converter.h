// What a converter reads, writes and passes over, told once by its own
// subsystem. The converter's main takes its summary's clauses from here,
// and the tools that plan, check and report a migration ask the same
// description instead of knowing the converters themselves.
//
// Adding a converter means adding its description beside its main and
// listing it in the tools' table of converters (tools/records/converters.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/diagnostics.h"
#include "common/installation.h"
#include "platform/file.h"

namespace qlx {

// A file or folder the converter reads, named as the converter names it
// (a DOS or Linux path built from the arguments).
struct SourceFile {
  std::string text;
  bool folder = false;
};

enum class TargetUse {
  kReplaced,  // written anew
  kExtended,  // records are added behind those it holds
};

// A file of the installation the converter may create, replace or extend:
// its own DOS name of it, from the installation's configuration.
struct TargetFile {
  std::string text;
  TargetUse use = TargetUse::kReplaced;
};

// A step as a tool sees it before it runs: the converter's arguments and
// the installation it will run in. Sources are opened through Posix().
struct StepView {
  std::span<const std::string> args;  // behind the program's name
  const Installation& installation;
  // The Linux path of a DOS (or Linux) path, through the installation's
  // drives; empty where it leads nowhere.
  std::string Posix(std::string_view path) const;
  const std::string& arg(size_t i) const { return args[i]; }
};

// The first clause of the summary as the sources make it: what a run
// would read and pass over, by the clause's reasons.
struct SourceCount {
  uint64_t read = 0;
  std::vector<uint64_t> passed_over;  // one per reason of the first clause
  uint64_t PassedOverTotal() const;
};

// Why one of the converter's file areas gets nothing from it, where that
// is the board's doing (its folder is missing): "area 7: C:\FILES\UTILS
// (/srv/bbs/FILES: no UTILS)".
struct AreaNote {
  int area = 0;
  std::string text;
};

struct Converter {
  std::string_view name;      // the program, lower case
  std::string_view reads;     // what its source is, for a person
  std::string_view synopsis;  // its arguments, for a person
  size_t least_arguments = 1, most_arguments = 1;
  std::span<const ClauseShape> clauses;
  // Whether it writes a console line per item it converts (the first
  // clause's written ones), which shows how far a run has come.
  bool line_per_item = false;
  // Whether it asks for the description column on its console (a tool
  // answers on its standard input).
  bool asks_description_column = false;

  // What it reads, from its arguments alone.
  std::vector<SourceFile> (*sources)(std::span<const std::string> args);
  // Problems of the arguments that the converter refuses (the area number
  // of a file list), worded for the system operator.
  std::vector<std::string> (*argument_problems)(std::span<const std::string> args);
  // What it writes, read from its sources where they name it (the areas
  // of FILES.RA, the categories of a master directory, the boards of a
  // message base, the menus of a folder).
  std::vector<TargetFile> (*targets)(const StepView& step);
  // The first clause of its summary, counted from its sources.
  SourceCount (*count)(const StepView& step);
  // Areas it will pass over because the board lacks their folders (may
  // be null: the converter has none).
  std::vector<AreaNote> (*missing_areas)(const StepView& step);
  // The folders it makes where none of the name exists, whatever it then
  // writes into them (the AREAn folders of the lists and message areas),
  // as DOS texts from the configuration (may be null: it makes none).
  std::vector<std::string> (*folders)(const StepView& step);
};

// Argument problems of a converter that takes its arguments as they come.
std::vector<std::string> NoArgumentProblems(std::span<const std::string> args);

// Calls each(record, index) for every whole record of a source, up to
// `most`; nothing when it cannot be opened (the platform opens no FIFO or
// device).
template <class Record, class Each>
void ForEachWholeRecord(const std::string& posix, uint64_t most, Each each) {
  if (posix.empty()) return;
  dos::RecordReader<Record> file;
  if (file.TryOpen(posix) != 0) return;
  const uint64_t n = std::min<uint64_t>(file.Size() / sizeof(Record), most);
  Record record;
  for (uint64_t i = 0; i < n; ++i) {
    file.Read(record);
    each(record, i);
  }
  file.Close();
}

inline constexpr uint64_t kEveryRecord = UINT64_MAX;

// The first clause of a source of records as its converter counts it:
// every whole record read, those `reason` gives a reason's index for passed
// over by it.
template <class Record, class Reason>
SourceCount CountRecords(const std::string& posix, uint64_t most, size_t reasons, Reason reason) {
  SourceCount count{0, std::vector<uint64_t>(reasons)};
  ForEachWholeRecord<Record>(posix, most, [&](const Record& r, uint64_t) {
    ++count.read;
    if (std::optional<size_t> why = reason(r)) ++count.passed_over[*why];
  });
  return count;
}

}  // namespace qlx
