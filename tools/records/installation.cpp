/*
 * Finds an installation and loads its configuration record. The place gives the system directory,
 * node and drive map; from these come the configuration file's name, its Linux path and then the
 * record. The first step that fails sets the error and ends the search. The path helpers take the
 * drive map by pointer, null meaning the environment's, so the public pairs of functions share one
 * body.
 */
#include "tools/records/installation.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/routines.h"
#include "common/startup.h"
#include "platform/access.h"
#include "platform/dir.h"
#include "platform/system.h"

namespace qlx::records {

namespace fs = std::filesystem;

namespace {

// Through `drives`, or with none the environment's, by the platform's own
// resolution (which keeps what it resolved for the next path).
int Resolve(std::string_view path, std::string& posix, const dos::DriveMap* drives) {
  return drives != nullptr ? dos::ResolvePath(path, posix, *drives) : dos::ResolvePath(path, posix);
}

dos::LinuxPath Locate(std::string_view path, const dos::DriveMap* drives) {
  return drives != nullptr ? dos::LocateOnLinux(path, *drives) : dos::LocateOnLinux(path);
}

// Turns a failed resolution into an empty string, which callers test for.
std::string PosixPathBy(std::string_view dos_path, const dos::DriveMap* drives) {
  std::string posix;
  return Resolve(dos_path, posix, drives) == 0 ? posix : std::string();
}

DirectoryState ResolveDirectoryBy(std::string_view text, const dos::DriveMap* drives) {
  DirectoryState state;
  state.text = std::string(text);
  // The converters test a configured directory without its backslash.
  std::string path = RemoveBackslash(text);
  // A directory left empty means the current one; `text` stays empty, as configured.
  if (path.empty()) path = ".";
  state.error = Resolve(path, state.posix, drives);
  if (state.error != 0) {
    // Keeps the rule that an error goes with an empty `posix`; `where` then tells where the path
    // was looked for.
    state.posix.clear();
    const dos::LinuxPath where = Locate(path, drives);
    state.where = where.text;
    state.drive_unmapped = where.state == dos::PathState::kDriveUnmapped;
    return state;
  }
  std::error_code ec;
  state.exists = fs::is_directory(state.posix, ec);
  // A missing directory is reported as not writable without asking.
  state.writable = state.exists && dos::IsWritable(state.posix);
  return state;
}

}  // namespace

std::string PosixPath(std::string_view dos_path, const dos::DriveMap& drives) {
  return PosixPathBy(dos_path, &drives);
}
std::string PosixPath(std::string_view dos_path) { return PosixPathBy(dos_path, nullptr); }

DirectoryState ResolveDirectory(std::string_view text, const dos::DriveMap& drives) {
  return ResolveDirectoryBy(text, &drives);
}
DirectoryState ResolveDirectory(std::string_view text) { return ResolveDirectoryBy(text, nullptr); }

// Reads exactly one record; bytes after it are ignored. A short file may already have overwritten
// the start of `config`, so use it only when this returns true.
bool ReadConfigRecord(const std::string& posix_path, ConfigRecord& config, std::string& error) {
  std::error_code ec;
  // A FIFO would never end and a device never be a configuration.
  if (!fs::is_regular_file(posix_path, ec)) {
    error = fs::exists(posix_path, ec) ? "not a regular file" : "not found";
    return false;
  }
  std::ifstream in(posix_path, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  in.read(reinterpret_cast<char*>(config.data()), static_cast<std::streamsize>(config.size()));
  if (static_cast<size_t>(in.gcount()) != config.size()) {
    error = std::to_string(in.gcount()) + " bytes, fewer than the " + std::to_string(config.size()) +
            " of a configuration record";
    return false;
  }
  return true;
}

// A given directory replaces the QLX variable alone; the node and the drives still come from the
// environment.
Place PlaceOfEnvironment(const std::optional<std::string>& directory) {
  return {directory ? *directory : dos::GetEnv("QLX"), dos::GetEnv("TASK"), dos::DriveMap::FromEnvironment()};
}

// On failure the fields set so far stay filled in, so a caller can still report the directory and
// node that were tried.
bool FindInstallation(const Place& place, Installation& installation, std::string& error) {
  installation.system_path = SystemPathFrom(place.qlx, dos::CurrentDirectory());
  installation.node = NodeNumberFrom(place.task);
  installation.drives = place.drives;
  // A directory with the configuration's name does not count as the file.
  auto exists = [&](const std::string& name) {
    std::error_code ec;
    std::string posix = PosixPath(name, place.drives);
    return !posix.empty() && fs::exists(posix, ec) && !fs::is_directory(posix, ec);
  };
  installation.config_file = ConfigFileName(installation.system_path, installation.node, "CONFIG", exists);
  installation.config_posix = PosixPath(installation.config_file, place.drives);
  // The name chosen need not exist, so it is tested again before reading. The error then tells a
  // missing system directory from one without a configuration.
  if (installation.config_posix.empty() || !exists(installation.config_file)) {
    const DirectoryState system = ResolveDirectory(installation.system_path, place.drives);
    error = !system.exists
                ? "system directory not found: " + dos::WithLinuxPath(installation.system_path, place.drives)
                : "no CONFIG.QLX in " + system.posix;
    return false;
  }
  if (!ReadConfigRecord(installation.config_posix, installation.config, error)) {
    // ReadConfigRecord gives just the reason; the file's name is put before it here.
    error = installation.config_file + ": " + error;
    return false;
  }
  return true;
}

bool FindInstallation(const std::optional<std::string>& directory, Installation& installation,
                      std::string& error) {
  return FindInstallation(PlaceOfEnvironment(directory), installation, error);
}

}  // namespace qlx::records
