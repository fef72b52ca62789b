// The Quilex installation that a plan's steps will write into, found as
// the converters find it once the plan's environment is in force.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/qlxmigrate/plan.h"

namespace qlxmigrate {

// The variables a plan sets for its steps: QLX, TASK and the drive letters.
bool IsPlanVariable(std::string_view name);

// What a step's environment differs in from this process's: the plan's
// values (an empty value unsets), and every drive letter the plan does
// not name unset.
struct EnvironmentChange {
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
};
EnvironmentChange StepEnvironment(const Plan& plan);

// Puts the plan's environment in force in this process, so that DOS paths
// resolve here as they will in the steps.
void ApplyEnvironment(const Plan& plan);

// The drive letter of a DOS path ("C:\RA" gives 'C'), or 0.
char DriveLetter(std::string_view path);

// The Linux path a DOS (or Linux) path resolves to, as an open would;
// empty when a folder on the way is missing or the drive is not mapped.
std::string PosixPath(std::string_view path);

struct Directory {
  std::string field;  // MenuPath ... or "system folder"
  std::string text;   // as the configuration (or QLX) holds it
  std::string posix;  // empty when it does not resolve
  bool exists = false;
  bool writable = false;
};

struct Installation {
  Directory system;         // QLX (or the current folder)
  std::string config_text;  // the configuration file the steps read
  std::string config_posix;
  bool config_read = false;
  std::string config_error;      // why it was not read
  std::vector<Directory> bases;  // MenuPath, MessagePath, FileBasePath, UserBasePath
  const Directory* Base(std::string_view field) const;
};

// With the plan's environment applied: the system folder, the
// configuration (CONFIG.<node> through TASK, a CONFIG.QLX in the current
// folder, the system folder's CONFIG.QLX, the converters' order) and the
// four base folders. The configuration is also loaded for the
// subsystems' path rules (file lists, message areas).
Installation FindInstallation();

Directory DescribeDirectory(std::string field, std::string text);

}  // namespace qlxmigrate
