/*
 * Turns a plan's environment into a Place, and a Place into the installation it leads to, with
 * each folder resolved through the drive map. The system folder is described even when the
 * configuration can't be read; the base folders come from that configuration, so they stay empty
 * then.
 */
#include "tools/qlxmigrate/installation.h"

#include "common/config.h"
#include "platform/drives.h"

namespace qlxmigrate {

bool IsPlanVariable(std::string_view name) { return VariableProblem(name).empty(); }

qlx::records::Place PlaceOf(const Plan& plan) {
  qlx::records::Place place{plan.Value("QLX"), plan.Value("TASK"), {}};
  // The prefix is ten characters long, so name[10] is the drive letter: the C of QLX_DRIVE_C. Both
  // tests come before that index is used.
  for (const auto& [name, value] : plan.environment)
    if (name.starts_with("QLX_DRIVE_") && IsPlanVariable(name)) place.drives.Map(name[10], value);
  return place;
}

Directory DescribeDirectory(std::string field, std::string text, const dos::DriveMap& drives) {
  qlx::records::DirectoryState state = qlx::records::ResolveDirectory(text, drives);
  return {std::move(field), std::move(text), state.posix, state.exists, state.writable};
}

// The pointer leads into `bases`, so it holds only while that vector is unchanged; null when the
// field is not there.
const Directory* InstallationState::Base(std::string_view field) const {
  for (const Directory& d : bases)
    if (d.field == field) return &d;
  return nullptr;
}

InstallationState FindInstallation(const qlx::records::Place& place) {
  InstallationState state;
  state.config_read = qlx::records::FindInstallation(place, state.found, state.config_error);
  const qlx::records::Installation& found = state.found;
  state.system = DescribeDirectory("system folder", found.system_path, found.drives);
  if (!state.config_read) return state;
  for (qlx::BaseFolder& base : qlx::BaseFolders(found.config))
    state.bases.push_back(DescribeDirectory(std::string(base.field), std::move(base.path), found.drives));
  return state;
}

std::string PosixPath(std::string_view path, const InstallationState& installation) {
  return qlx::records::PosixPath(path, installation.found.drives);
}

}  // namespace qlxmigrate
