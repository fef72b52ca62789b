// qlxmigrate restore: the installation as it was before a run, and only
// inside it.
#pragma once

#include <string>

namespace qlxmigrate {

struct RestoreOptions {
  std::string report_dir;
  bool dry_run = false;  // say every action, do none
  bool force = false;    // put back also over files changed since the run
};

// Undoes the run of the report folder: puts back every file it backed up,
// removes every file and folder it made, puts back the folders' times; the
// exit code (0 restored or already restored, 1 refused for the state of
// the installation or incomplete, 2 a report folder that cannot be
// trusted: nothing is done then).
int Restore(const RestoreOptions& options);

}  // namespace qlxmigrate
