// What the Quilex folders hold, file by file, and the backups a run makes
// of the files its steps replace or extend.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/qlxmigrate/installation.h"

namespace qlxmigrate {

struct FileState {
  uintmax_t size = 0;
  std::filesystem::file_time_type time;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;

// The system folder and the base folders that exist.
std::vector<std::string> QuilexFolders(const InstallationState& inst);

// Every regular file below the folders but the report folder's and the
// installation's lock file (qlxmigrate's own, not the installation's);
// with `subfolders`, every folder met too (the report folder's not).
Snapshot TakeSnapshot(const std::vector<std::string>& folders, const std::filesystem::path& report_dir,
                      std::set<std::string>* subfolders = nullptr);

// Where a file's backup lies in the report folder.
std::filesystem::path BackupPath(const std::filesystem::path& report, const std::string& posix);

// Puts what the folders hold on disk; each failure added to `errors`.
void SyncAll(const std::vector<std::string>& folders, std::vector<std::string>& errors);

}  // namespace qlxmigrate
