#include "tools/records/installation.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "common/routines.h"
#include "common/startup.h"
#include "platform/access.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx::records {

std::string PosixPath(std::string_view dos_path) {
  std::string posix;
  return dos::ResolvePath(dos_path, posix) == 0 ? posix : std::string();
}

DirectoryState ResolveDirectory(std::string_view text) {
  DirectoryState state;
  state.text = std::string(text);
  // The converters test a configured directory without its backslash.
  std::string path = RemoveBackslash(text);
  if (path.empty()) path = ".";
  state.error = dos::ResolvePath(path, state.posix);
  if (state.error != 0) {
    state.posix.clear();
    const dos::LinuxPath where = dos::LocateOnLinux(path);
    state.where = where.text;
    state.drive_unmapped = where.state == dos::PathState::kDriveUnmapped;
    return state;
  }
  std::error_code ec;
  state.exists = std::filesystem::is_directory(state.posix, ec);
  state.writable = state.exists && dos::IsWritable(state.posix);
  return state;
}

bool ReadConfigRecord(const std::string& posix_path, ConfigRecord& config, std::string& error) {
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

bool FindInstallation(const std::optional<std::string>& directory, Installation& installation,
                      std::string& error) {
  SetSystemPathAndNode(directory ? *directory : dos::GetEnv("QLX"));
  installation.system_path = SystemPath;

  std::string name = ConfigFileName("CONFIG");
  if (!FileExists(name)) {
    error = SearchError == dos::kPathNotFound
                ? "system directory not found: " + dos::WithLinuxPath(SystemPath)
                : "no CONFIG.QLX in " + dos::LocateOnLinux(SystemPath).text;
    return false;
  }
  installation.config_name = name;
  installation.config_posix = PosixPath(name);
  if (!ReadConfigRecord(installation.config_posix, installation.config, error)) {
    error = name + ": " + error;
    return false;
  }
  return true;
}

}  // namespace qlx::records
