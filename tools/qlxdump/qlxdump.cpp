// qlxdump [--json] [--summary] [--records N-M] [--in-use] [--no-text]
// [--show-passwords] [--type KIND] PATH...: shows the records of the files
// the converters write and of every source they read, one block per record
// with the field names (or, with --json, one JSON object per line);
// --summary gives one line per file instead, and a folder is the summary
// of every file in it whose kind its name tells. The kind of a file is
// told by its name unless --type names it; the record layouts are the
// subsystems' own. It only reads, and only regular files.
//
// Exit code: 0 when every file was shown whole; 1 when a file could not be
// read, was not recognised, is not a whole number of records (its whole
// records shown, then the problem) or points beyond its texts; 2 for a
// wrong command line or a path that is no regular file (a FIFO, a device).
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/options/command_line.h"
#include "tools/qlxdump/dispatch.h"
#include "tools/qlxdump/json_writer.h"
#include "tools/qlxdump/options.h"
#include "tools/qlxdump/output.h"
#include "tools/qlxdump/text_writer.h"
#include "tools/records/kinds.h"

namespace {

using namespace qlxdump;

std::string KindsHelp() {
  std::string s = "Kinds for --type (normally told by the file's name):\n";
  for (const qlx::records::KindInfo& k : qlx::records::AllKinds())
    s += "  " + std::string(k.type) + "  (" + k.title + ")\n";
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
  Options options;
  std::vector<std::string> files;
  std::string type;
  std::string records;
  app.add_flag("--json", options.json, "one JSON object per record (JSON Lines)");
  app.add_flag("--summary", options.summary,
               "one line per file: kind, records, records in use, passed over, dates");
  app.add_option("--type", type, "the kind of every file named (for a renamed copy or -)");
  app.add_option("file", files, "files to show; - is standard input (with --type)")->required();
  app.add_option("--records", records,
                 "only records N-M (also N, or N- to the end): records from 0, lines from 1");
  app.add_flag("--in-use", options.selection.in_use_only, "only the records the kind counts as in use");
  app.add_flag("--no-text", options.no_text, "message headers without their texts");
  app.add_flag("--show-passwords", options.show_passwords,
               "show passwords (masked otherwise: dumps get shared)");
  // The names --type takes, one a line, for the shell's completion.
  app.add_flag_callback("--list-types",
                        [] {
                          for (const qlx::records::KindInfo& k : qlx::records::AllKinds())
                            std::cout << k.type << "\n";
                          throw CLI::Success();
                        })
      ->group("");
  if (std::optional<int> done = qlx::tools::ParseCommandLine(app, argc, argv)) return *done;
  if (!type.empty()) {
    options.type = qlx::records::KindFromType(type);
    if (!options.type) {
      std::cerr << "qlxdump: unknown kind " << type << "\n" << KindsHelp();
      return 2;
    }
  }
  if (!records.empty()) {
    std::string error;
    if (!ParseRange(records, options.selection, error)) {
      std::cerr << "qlxdump: --records " << records << ": " << error << "\n";
      return 2;
    }
  }
  std::unique_ptr<Writer> writer;
  if (options.json) {
    writer = std::make_unique<JsonWriter>();
  } else {
    writer = std::make_unique<TextWriter>();
  }
  Outcome outcome = Outcome::kWhole;
  for (const std::string& f : files) outcome = Worse(outcome, DumpPath(f, options, *writer));
  Stdout().Flush();
  return static_cast<int>(outcome);
} catch (const std::exception& e) {
  std::cerr << "qlxdump: " << e.what() << "\n";
  return 1;
}
