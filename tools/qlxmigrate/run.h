// qlxmigrate run: the run's phases, from the check to the report.
#pragma once

#include <string>

namespace qlxmigrate {

struct RunOptions {
  std::string plan_path;
  int column = 14;            // typed at DEMPRIF's prompt
  bool allow_append = false;  // extend files that already hold records
  std::string report_dir;     // empty: qlxmigrate-<date>-<time> in the current folder
};

// Checks, backs up, runs the steps, checks the result and writes the
// report; the exit code (0 only when every step ended with 0 and qlxcheck
// found no error).
int RunPlan(const RunOptions& options);

}  // namespace qlxmigrate
