#include "tools/qlxmigrate/restore.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>
#include <vector>

#include "tools/qlxmigrate/snapshot.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

int Restore(const std::string& report_dir, bool dry_run) {
  const fs::path report = fs::absolute(report_dir);
  std::ifstream in(report / kManifest, std::ios::binary);
  if (!in) {
    std::cerr << "qlxmigrate: " << (report / kManifest).string()
              << ": cannot be read: no report folder of a run\n";
    return 2;
  }
  std::vector<std::string> backups, created, folders;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    std::string kind = line.substr(0, tab), path = tab == std::string::npos ? "" : line.substr(tab + 1);
    if (kind == "backup") backups.push_back(path);
    else if (kind == "created") created.push_back(path);
    else if (kind == "created-folder") folders.push_back(path);
  }
  std::cout << "qlxmigrate restore " << report.string() << "\n";
  std::cout << (dry_run ? "would put back " : "puts back ") << backups.size() << " file"
            << (backups.size() == 1 ? "" : "s") << " from " << (report / "backup").string() << ":\n";
  for (const std::string& b : backups) std::cout << "  " << b << "\n";
  std::cout << (dry_run ? "would remove " : "removes ") << created.size() << " file"
            << (created.size() == 1 ? "" : "s") << " the run created:\n";
  for (const std::string& c : created) std::cout << "  " << c << "\n";
  std::cout << std::flush;
  if (dry_run) return 0;
  int failures = 0;
  std::error_code ec;
  for (const std::string& b : backups) {
    std::string error;
    if (!CopyWithTime(BackupPath(report, b), b, error)) {
      std::cerr << "qlxmigrate: not put back: " << error << "\n";
      ++failures;
    }
  }
  for (const std::string& c : created) {
    fs::remove(c, ec);
    if (ec) {
      std::cerr << "qlxmigrate: not removed: " << c << ": " << ec.message() << "\n";
      ++failures;
    }
  }
  // Deepest first; a folder that holds something else stays.
  std::sort(folders.rbegin(), folders.rend());
  for (const std::string& d : folders)
    if (fs::is_directory(d, ec) && fs::is_empty(d, ec)) fs::remove(d, ec);
  std::vector<std::string> sync_errors;
  std::set<std::string> parents;
  for (const std::string& b : backups) parents.insert(fs::path(b).parent_path().string());
  SyncAll(std::vector<std::string>(parents.begin(), parents.end()), sync_errors);
  if (failures) {
    std::cout << "restore incomplete: " << failures << " file" << (failures == 1 ? "" : "s") << " failed\n";
    return 1;
  }
  std::cout << "restored\n";
  return 0;
}

}  // namespace qlxmigrate
