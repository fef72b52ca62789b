/*
 * Records size and time of the files below the Quilex folders, so that snapshots taken around a
 * step show what it changed, and places backups and syncs folders.
 */
#include "tools/qlxmigrate/snapshot.h"

#include <system_error>

#include "platform/process.h"
#include "tools/qlxmigrate/lock.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

std::vector<std::string> QuilexFolders(const InstallationState& inst) {
  std::vector<std::string> folders;
  if (inst.system.exists) folders.push_back(inst.system.posix);
  for (const Directory& d : inst.bases)
    if (d.exists) folders.push_back(d.posix);
  return folders;
}

Snapshot TakeSnapshot(const std::vector<std::string>& folders, const fs::path& report_dir,
                      std::set<std::string>* subfolders) {
  Snapshot snap;
  std::error_code ec;
  // Compared as text with each path met, so the folders must come in the same absolute, link-free
  // spelling.
  const std::string report = fs::weakly_canonical(report_dir, ec).string();
  for (const std::string& folder : folders) {
    const std::string lock = LockPath(folder);
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code e;
      std::string path = it->path().lexically_normal().string();
      if (path == report) {
        // Without this, the run's own backups and step outputs would count as files a step made.
        it.disable_recursion_pending();
        continue;
      }
      if (subfolders && it->is_directory(e)) subfolders->insert(path);
      if (!it->is_regular_file(e) || path == lock) continue;
      // Keyed by path: a base folder inside the system folder is walked twice but yields one entry
      // per file.
      snap[path] = FileState{it->file_size(e), it->last_write_time(e)};
    }
  }
  return snap;
}

fs::path BackupPath(const fs::path& report, const std::string& posix) {
  // relative_path drops the leading slash, as joining an absolute path would discard the report
  // folder: /q/a.dat goes to backup/q/a.dat.
  return report / "backup" / fs::path(posix).relative_path();
}

void SyncAll(const std::vector<std::string>& folders, std::vector<std::string>& errors) {
  for (const std::string& f : folders) {
    std::string error;
    if (!dos::SyncFileSystem(f, error)) errors.push_back("sync: " + error);
  }
}

}  // namespace qlxmigrate
