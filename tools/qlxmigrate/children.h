// What qlxmigrate starts besides itself: the steps and qlxcheck, with the
// environment a plan gives them.
#pragma once

#include <filesystem>

#include "platform/process.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/report.h"

namespace qlxmigrate {

// The plan's QLX, TASK and drives and, of this process's environment, only
// what the converters' local time needs (TZ): nothing else of the caller's
// reaches a converter, since LD_PRELOAD, PATH and the like would change
// what it runs.
void SetChildEnvironment(const Plan& plan, dos::ChildProgram& p);

// Runs qlxcheck --json over the plan's installation, its output into the
// report folder; its findings counted, the first of each kind kept with
// how many more are like it, and its exit code (-1 when it could not run).
Json RunQlxcheck(const Plan& plan, const std::filesystem::path& report, int& exit_code);

}  // namespace qlxmigrate
