// qlxmigrate status: the report folders in a folder, what each run did and
// the command that undoes it.
#pragma once

#include <string>

#include "tools/qlxmigrate/journal.h"

namespace qlxmigrate {

// Lists the report folders in `folder`; the exit code (0, or 2 when the
// folder cannot be read).
int StatusCommand(const std::string& folder);

// What became of the run: "finished", "failed at step 5 of 9 (paxtile)",
// "interrupted at step 3 of 7 (grintal)", "restored ...", or, with
// `running` (its lock is held for it), "running step 3 of 7 (grintal)".
std::string RunOutcome(const Journal& journal, bool running);

// Whether the run changed the installation (a step of it started) and no
// restore has undone it.
bool NeedsRestore(const Journal& journal);

// The newest report folder in `folder` of a run on the installation of
// the system folder `system` that changed it and has not been restored;
// empty when there is none.
std::string NewestToRestore(const std::string& folder, const std::string& system);

}  // namespace qlxmigrate
