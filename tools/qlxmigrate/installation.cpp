/*
 * Turns a plan's environment into changes to this process's own, then finds the Quilex
 * installation those settings lead to. StepEnvironment works out the changes and ApplyEnvironment
 * carries them out. FindInstallation relies on that state: it takes QLX from the environment, sets
 * the system path and loads the configuration into the shared qlx::SystemConfig, so
 * ApplyEnvironment has to come first. A configuration that is missing or cannot be read ends the
 * search early, with config_read still false.
 */
#include "tools/qlxmigrate/installation.h"

#include <filesystem>
#include <system_error>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "platform/dir.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tools/records/installation.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

// The prefix has 10 characters, so index 10 is the letter: QLX_DRIVE_C passes, while QLX_DRIVE_
// and QLX_DRIVE_CD fail on their length.
bool IsPlanVariable(std::string_view name) {
  return name == "QLX" || name == "TASK" ||
         (name.size() == 11 && name.starts_with("QLX_DRIVE_") &&
          std::isalpha(static_cast<unsigned char>(name[10])));
}

EnvironmentChange StepEnvironment(const Plan& plan) {
  EnvironmentChange change;
  for (const auto& [name, value] : plan.environment) {
    if (value.empty()) change.unset.push_back(name);
    else change.set.emplace_back(name, value);
  }
  // Drive letters inherited from this process must not leak into the steps. Value is empty for a
  // name the plan lacks as well as for one it sets to nothing.
  for (const std::string& entry : dos::Environment()) {
    std::string name = entry.substr(0, entry.find('='));
    if (name.starts_with("QLX_DRIVE_") && IsPlanVariable(name) && plan.Value(name).empty())
      change.unset.push_back(name);
  }
  return change;
}

void ApplyEnvironment(const Plan& plan) {
  EnvironmentChange change = StepEnvironment(plan);
  for (const std::string& name : change.unset) dos::UnsetEnv(name);
  for (const auto& [name, value] : change.set) dos::SetEnv(name, value);
}

char DriveLetter(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  return 0;
}

std::string PosixPath(std::string_view path) { return qlx::records::PosixPath(path); }

Directory DescribeDirectory(std::string field, std::string text) {
  // Resolved before the moves below, which empty text.
  qlx::records::DirectoryState state = qlx::records::ResolveDirectory(text);
  Directory d;
  d.field = std::move(field);
  d.text = std::move(text);
  d.posix = state.posix;
  d.exists = state.exists;
  d.writable = state.writable;
  return d;
}

// The pointer refers into bases and is nullptr for every field while the configuration has not
// been read.
const Directory* Installation::Base(std::string_view field) const {
  for (const Directory& d : bases)
    if (d.field == field) return &d;
  return nullptr;
}

Installation FindInstallation() {
  Installation inst;
  std::string qlx = dos::GetEnv("QLX");
  if (qlx.empty()) qlx = dos::CurrentDirectory();
  qlx::SetSystemPathAndNode(qlx);
  inst.system = DescribeDirectory("system folder", qlx);

  inst.config_text = qlx::ConfigFileName("CONFIG");
  inst.config_posix = PosixPath(inst.config_text);
  std::error_code ec;
  // With the error_code overload a failing file query counts as not found instead of throwing.
  if (inst.config_posix.empty() || !fs::is_regular_file(inst.config_posix, ec)) {
    inst.config_error = "not found";
    return inst;
  }
  if (!qlx::records::ReadConfigRecord(inst.config_posix, qlx::SystemConfig, inst.config_error)) return inst;
  inst.config_read = true;
  inst.bases = {DescribeDirectory("MenuPath", qlx::MenuPath()),
                DescribeDirectory("MessagePath", qlx::MessagePath()),
                DescribeDirectory("FileBasePath", qlx::FileBasePath()),
                DescribeDirectory("UserBasePath", qlx::UserBasePath())};
  return inst;
}

}  // namespace qlxmigrate
