// qlxmigrate: a whole board in one go, with the installed converters.
//
//   qlxmigrate plan [-o PLAN [--force]] [--node N] FOLDER...   finds the old board's sources, writes a plan
//   qlxmigrate check [--allow-append] PLAN
//   qlxmigrate run [--column N] [--allow-append] [--report-dir DIR] PLAN
//   qlxmigrate restore [--dry-run] [--force] REPORT-DIR
//   qlxmigrate status [FOLDER]            the report folders there, and how to undo each
//   qlxmigrate converters                 the converters, one line each
//
// The converters stay programs of their own: every step runs one of them as
// a child process, with the plan's environment, exactly as the plan's line
// says. Exit codes: 0 done (ready, for check), 1 not done or problems
// found, 2 a wrong command line or a file that cannot be read.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/options/command_line.h"
#include "tools/qlxmigrate/check.h"
#include "tools/qlxmigrate/discover.h"
#include "tools/qlxmigrate/restore.h"
#include "tools/qlxmigrate/run.h"
#include "tools/qlxmigrate/status.h"
#include "tools/records/converters.h"

namespace {

namespace fs = std::filesystem;

// Writes the plan into a file that is not there yet (an edited plan is
// never lost to a new one), or with `force` over whatever is there.
bool WritePlan(const std::string& output, const std::string& text, bool force, std::string& error) {
  if (force) {
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) error = output + " cannot be written";
    return static_cast<bool>(out);
  }
  // "x": made by this open, or the open fails (O_EXCL), a link included.
  std::FILE* out = std::fopen(output.c_str(), "wx");
  if (out == nullptr) {
    std::error_code ec;
    error = fs::exists(fs::symlink_status(output, ec))
                ? output + " exists: give another file, or --force to replace it"
                : output + " cannot be written";
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fclose(out) != 0 || !written) {
    error = output + " cannot be written";
    return false;
  }
  return true;
}

int PlanCommand(const std::vector<std::string>& folders, int node, const std::string& output, bool force) {
  for (const std::string& f : folders) {
    std::error_code ec;
    if (!fs::is_directory(f, ec)) {
      std::cerr << "qlxmigrate: no plan written: " << f << " is no folder\n";
      return 2;
    }
  }
  std::vector<std::string> notes;
  std::string text = qlxmigrate::MakePlan(folders, node, notes);
  if (output.empty() || output == "-") {
    std::cout << text << std::flush;
  } else {
    std::string error;
    if (!WritePlan(output, text, force, error)) {
      std::cerr << "qlxmigrate: no plan written: " << error << "\n";
      return 1;
    }
    std::cerr << "qlxmigrate: plan written to " << output << "; check it with: qlxmigrate check " << output
              << "\n";
  }
  for (const std::string& n : notes) std::cerr << "qlxmigrate: " << n << "\n";
  return 0;
}

// One line each: its name, what it reads and its arguments, between tabs.
int ListConverters() {
  for (const qlx::Converter* c : qlx::records::Converters())
    std::cout << c->name << '\t' << c->reads << '\t' << c->synopsis << '\n';
  return 0;
}

}  // namespace

// Whatever the libraries throw beyond the expected (no memory left, a file
// system failure) ends the run with its text and the exit code of a run
// that stopped, rather than an abort.
int main(int argc, char** argv) try {
  CLI::App app{
      "Migrates a whole old board into Quilex with the installed converters: plan, check, run, "
      "restore, status."};
  qlx::tools::SetUpCommandLine(app, "qlxmigrate");
  app.require_subcommand(1);

  std::vector<std::string> folders;
  std::string output;
  CLI::App* plan = app.add_subcommand("plan", "find the sources in the old board's folders and write a plan");
  plan->add_option("-o,--output", output, "write the plan into this file (default: standard output)");
  bool plan_force = false;
  plan->add_flag("--force", plan_force, "replace the output file if it exists");
  int node = 1;
  plan->add_option("--node", node, "the node whose configuration names the targets (TASK; default 1)")
      ->check(CLI::Range(1, 250));
  plan->add_option("FOLDER", folders, "the old board's folders (the Quilex folder among them)")->required();

  std::string plan_path;
  bool allow_append = false;
  CLI::App* check = app.add_subcommand("check", "check whether a plan can run; every problem listed");
  check->add_flag("--allow-append", allow_append, "allow steps to extend files that already hold records");
  check->add_option("PLAN", plan_path, "the plan")->required();

  qlxmigrate::RunOptions run_options;
  CLI::App* run = app.add_subcommand("run", "check, back up, run every step, check the result, report");
  run->add_option("--column", run_options.column, "the description column DEMPRIF is given (default 14)")
      ->check(CLI::Range(1, 255));
  run->add_flag("--allow-append", run_options.allow_append,
                "allow steps to extend files that already hold records");
  run->add_option("--report-dir", run_options.report_dir,
                  "the report folder (default: qlxmigrate-<date>-<time> in the current folder)");
  run->add_option("PLAN", run_options.plan_path, "the plan")->required();

  qlxmigrate::RestoreOptions restore_options;
  CLI::App* restore = app.add_subcommand("restore", "put back what a run backed up, remove what it created");
  restore->add_flag("-n,--dry-run", restore_options.dry_run, "only say what would be done");
  restore->add_flag("--force", restore_options.force,
                    "put back the earlier state also over files changed since the run");
  restore->add_option("REPORT-DIR", restore_options.report_dir, "the run's report folder")->required();

  std::string status_folder = ".";
  CLI::App* status = app.add_subcommand(
      "status", "list the report folders in a folder: each run's result and how to undo it");
  status->add_option("FOLDER", status_folder, "where the report folders are (default: the current folder)");

  CLI::App* converters =
      app.add_subcommand("converters", "list the converters a plan may run, in the order of a migration");

  if (std::optional<int> done = qlx::tools::ParseCommandLine(app, argc, argv)) return *done;
  qlxmigrate::SetStartedAs(argv[0]);
  if (*plan) return PlanCommand(folders, node, output, plan_force);
  if (*check) return qlxmigrate::CheckCommand(plan_path, allow_append);
  if (*run) return qlxmigrate::RunPlan(run_options);
  if (*converters) return ListConverters();
  if (*status) return qlxmigrate::StatusCommand(status_folder);
  return qlxmigrate::Restore(restore_options);
} catch (const std::exception& e) {
  std::cerr << "qlxmigrate: " << e.what() << "\n";
  return 1;
}
