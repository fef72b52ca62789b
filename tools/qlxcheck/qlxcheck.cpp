// qlxcheck [--json] [--all] [QLX-DIR]: checks a whole Quilex installation
// after a migration. It finds the installation as the converters do
// (QLX-DIR, else QLX, else the current directory; CONFIG.<node> through
// TASK), reads every base that CONFIG.QLX names as streams, and reports
// each finding on a line of its own (or a JSON object per line): its
// severity, the file, the record, the fields and the next step. On a
// terminal each kind of finding is shown once with its count, unless
// --all. It only reads.
//
// Exit code: 0 when nothing is wrong (warnings allowed), 1 when it found
// errors, 2 when the installation could not be read (a file there that is
// not a regular file included); 2 also for a wrong command line.
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "common/startup.h"
#include "platform/process.h"
#include "tools/options/command_line.h"
#include "tools/qlxcheck/checks.h"
#include "tools/qlxcheck/findings.h"
#include "tools/records/installation.h"

namespace {

// JSON and a pipe or a file get every finding, for the script that reads
// them; the system operator at a terminal each kind once.
qlxcheck::Form FormOf(bool json, bool all) {
  if (json) return qlxcheck::Form::kJson;
  return !all && dos::IsTerminal(1) ? qlxcheck::Form::kGrouped : qlxcheck::Form::kEachLine;
}

}  // namespace

// Whatever the libraries throw beyond the expected (no memory left, a file
// system failure) ends the run with its text and the exit code of "the installation could not be read"
// rather than an abort.
int main(int argc, char** argv) try {
  CLI::App app{
      "Checks a Quilex installation: the user base, the file base, the message base "
      "and the menus that CONFIG.QLX names."};
  qlx::tools::SetUpCommandLine(app, "qlxcheck");
  bool json = false;
  std::optional<std::string> directory;
  app.add_flag("--json", json, "one JSON object per finding (JSON Lines)");
  app.add_option("QLX-DIR", directory, "the Quilex system directory (default: $QLX, else .)");
  bool all = false;
  app.add_flag("--all", all, "on a terminal too, every finding on its line (not each kind once)");
  if (std::optional<int> done = qlx::tools::ParseCommandLine(app, argc, argv)) return *done;

  qlx::records::Installation installation;
  std::string error;
  if (!qlx::records::FindInstallation(directory, installation, error)) {
    std::cerr << "qlxcheck: " << error << "\n";
    return 2;
  }
  qlxcheck::Findings findings(FormOf(json, all));
  qlxcheck::BaseDirectories bases = qlxcheck::CheckConfiguration(installation, findings);
  if (bases.users) qlxcheck::CheckUserBase(installation, findings);
  if (bases.files) qlxcheck::CheckFileBase(installation, findings);
  if (bases.messages) qlxcheck::CheckMessageBase(installation, findings);
  if (bases.menus) qlxcheck::CheckMenus(installation, findings);
  findings.Flush();

  std::cerr << "qlxcheck: " << installation.config_posix << ": " << findings.errors() << " error"
            << (findings.errors() == 1 ? "" : "s") << ", " << findings.warnings() << " warning"
            << (findings.warnings() == 1 ? "" : "s") << "\n";
  if (bases.unreadable) return 2;
  return findings.errors() > 0 ? 1 : 0;
} catch (const std::exception& e) {
  std::cerr << "qlxcheck: " << e.what() << "\n";
  return 2;
}
