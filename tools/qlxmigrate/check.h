// qlxmigrate check: whether a plan can run, every problem listed.
#pragma once

#include <string>
#include <vector>

#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/steps.h"

namespace qlxmigrate {

struct CheckedStep {
  const Step* step = nullptr;
  std::string executable;  // the converter that will run it
  StepFiles files;
  std::vector<std::string> missing_areas;  // "area 7 has no folder: ..."
};

struct CheckResult {
  InstallationState installation;
  std::vector<CheckedStep> steps;
  std::vector<std::string> facts;     // what was found, for the operator
  std::vector<std::string> notes;     // to look at; none stops a run
  std::vector<std::string> problems;  // each one stops a run
};

// The converter (or qlxcheck) a run uses: in the folder qlxmigrate was
// started from (as named, so a folder of links to the programs counts as
// their installation), else beside its own executable, else on PATH; empty
// when there is none.
std::string FindProgram(const std::string& name);

// How qlxmigrate was started (argv[0]), for FindProgram.
void SetStartedAs(const std::string& argv0);

// Checks the plan (read with its problems) with its environment applied.
// Extending files that already hold records is a problem unless allowed;
// it names `to_restore`, where given, as the report folder whose restore
// undoes the run that wrote them.
CheckResult CheckPlan(const Plan& plan, std::vector<std::string> parse_problems, bool allow_append,
                      const std::string& to_restore = "");

// The configurations of other nodes in the system folder (CONFIG.<n>), as
// DOS names: a plan runs one node, and the others read their own.
std::vector<std::string> NodeConfigurations(const InstallationState& installation);

// Whole records of a file, by the record size of its name; the size in
// bytes for text (MSGTnnn.BBS).
struct FileCount {
  bool exists = false;
  uint64_t bytes = 0;
  uint64_t records = 0;
  size_t record_size = 0;  // 0: counted in bytes
};
FileCount CountFile(const std::string& posix);

// What a check found, facts, notes and problems, on the console.
void PrintCheck(const CheckResult& c);

// qlxmigrate check: checks a plan and lists what it found; the exit code
// (0 ready, 1 not, 2 a plan that cannot be read).
int CheckCommand(const std::string& plan_path, bool allow_append);

}  // namespace qlxmigrate
