// The Quilex installation that a plan's steps will write into: found from
// the plan's own values (QLX, TASK, the drive letters) as a converter
// started with them finds it, with where each of its folders leads.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/qlxmigrate/plan.h"
#include "tools/records/installation.h"

namespace qlxmigrate {

// The variables a plan sets for its steps: QLX, TASK and the drive letters
// (plan.h's VariableProblem says why any other is refused).
bool IsPlanVariable(std::string_view name);

// The values the plan's steps run with.
qlx::records::Place PlaceOf(const Plan& plan);

struct Directory {
  std::string field;  // MenuPath ... or "system folder"
  std::string text;   // as the configuration (or QLX) holds it
  std::string posix;  // empty when it does not resolve
  bool exists = false;
  bool writable = false;
};
Directory DescribeDirectory(std::string field, std::string text, const dos::DriveMap& drives);

// The installation, and where its folders lead.
struct InstallationState {
  qlx::records::Installation found;  // system path, node, configuration, drives
  bool config_read = false;
  std::string config_error;  // why it was not read
  Directory system;          // QLX (or the current folder)
  std::vector<Directory> bases;  // MenuPath, MessagePath, FileBasePath, UserBasePath
  const Directory* Base(std::string_view field) const;
};
InstallationState FindInstallation(const qlx::records::Place& place);

// The Linux path of a DOS (or Linux) path through the installation's
// drives; empty where it leads nowhere.
std::string PosixPath(std::string_view path, const InstallationState& installation);

}  // namespace qlxmigrate
