// qlxmigrate restore: the installation as it was before a run.
#pragma once

#include <string>

namespace qlxmigrate {

// Puts back what a run backed up and removes what it created; the exit
// code. With `dry_run` it only says what it would do.
int Restore(const std::string& report_dir, bool dry_run);

}  // namespace qlxmigrate
