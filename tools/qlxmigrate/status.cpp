/*
 * Scans a folder for report folders, puts each run's journal into words, and picks the run a
 * restore should take. Listing and picking share one scan, sorted by start time, so the list ends
 * with the newest run and the picker can keep its last match. The outcome comes from the journal;
 * whether the run is still alive comes from the holder of the installation's lock.
 */
#include "tools/qlxmigrate/status.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <tuple>
#include <vector>

#include "tools/qlxmigrate/lock.h"
#include "tools/qlxmigrate/plan.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

std::string StepOf(const Journal& j, const JournalStep& s) {
  return "step " + std::to_string(s.number) + " of " + std::to_string(j.step_count) + " (" + s.program + ")";
}

// With `read` false the entry still goes in the list, so status can show the folder with `error`
// in place of an outcome.
struct Found {
  fs::path folder;
  bool read = false;
  Journal journal;
  std::string error;  // why it cannot be read
};

// The report folders in the folder: every folder (not a link) that holds
// a journal, or an earlier qlxmigrate's manifest.
std::vector<Found> ReportFolders(const std::string& folder, std::string& error) {
  std::vector<Found> found;
  std::error_code ec;
  // Absolute and normalised, because RunningNow compares this path as text with the lock holder's.
  const fs::path base = fs::absolute(folder, ec).lexically_normal();
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    // One entry's failure stays in `e`; in `ec` it would end the loop and be reported as the
    // folder's.
    std::error_code e;
    if (!fs::is_directory(it->symlink_status(e))) continue;
    const fs::path dir = it->path();
    const bool journal = fs::exists(fs::symlink_status(dir / kManifest, e));
    if (!journal && !fs::exists(fs::symlink_status(dir / kOldManifest, e))) continue;
    Found f;
    f.folder = dir;
    if (!journal) f.error = "made by an earlier qlxmigrate (manifest.txt), which restore no longer reads";
    else f.read = LoadJournal(dir, f.journal, f.error);
    found.push_back(std::move(f));
  }
  if (ec) error = base.string() + ": " + ec.message();
  // Equal start times fall back to the path, so the order does not depend on how the directory is
  // enumerated.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return std::tie(a.journal.started_ns, a.folder) < std::tie(b.journal.started_ns, b.folder);
  });
  return found;
}

// The lock belongs to the installation, so its holder may be a run with another report folder;
// both the command and the folder must match.
bool RunningNow(const Journal& j, const fs::path& folder) {
  std::optional<Holder> h = CurrentHolder(j.system);
  return h && h->command == "run" && h->report_folder == folder.string();
}

}  // namespace

// The restore states are tested first, since a restore follows the run and outdates how it ended.
// Past the three ended states, the journal was left open: the run is alive or it died.
std::string RunOutcome(const Journal& j, bool running) {
  if (j.restore_state == kRestoreDone) return "restored " + j.restored_at;
  if (j.restore_state == kRestoreStarted)
    return "restore interrupted (" + j.restored_at + "): restore it again";
  const JournalStep* last = LastStep(j);
  if (j.state == kFinished) return "finished: " + j.result;
  if (j.state == kInterrupted) return j.result;
  if (j.state == kFailed)
    return last ? "failed at " + StepOf(j, *last) + ": " + j.result : "failed: " + j.result;
  if (!last) return running ? j.state : "interrupted before its first step: nothing was changed";
  if (running) return "running " + StepOf(j, *last);
  // With step 3 of 7 ended and no run alive, this gives "interrupted after step 3 of 7 (grintal),
  // before its report".
  if (last->state == StepState::kEnded)
    return "interrupted after " + StepOf(j, *last) + ", before its report";
  return "interrupted at " + StepOf(j, *last);
}

// A restore that started but was not done still counts, so status offers the command again.
bool NeedsRestore(const Journal& j) { return !j.steps.empty() && j.restore_state != kRestoreDone; }

int StatusCommand(const std::string& folder) {
  std::string error;
  const std::vector<Found> found = ReportFolders(folder, error);
  if (!error.empty()) {
    std::cerr << "qlxmigrate: " << error << "\n";
    return 2;
  }
  if (found.empty()) std::cout << "no report folder of a run in " << folder << "\n";
  for (const Found& f : found) {
    std::cout << f.folder.string() << "\n";
    if (!f.read) {
      std::cout << "  " << CommentText(f.error) << "\n";
      continue;
    }
    const Journal& j = f.journal;
    const bool running = RunningNow(j, f.folder);
    std::cout << "  started " << j.started << ", plan " << CommentText(j.plan) << ", installation "
              << CommentText(j.system) << "\n"
              << "  " << CommentText(RunOutcome(j, running)) << "\n";
    if (running)
      std::cout << "  undo: once it has ended, qlxmigrate restore " << CommentText(f.folder.string()) << "\n";
    else if (NeedsRestore(j))
      std::cout << "  undo: qlxmigrate restore " << CommentText(f.folder.string()) << "\n";
    else std::cout << "  undo: nothing to undo\n";
  }
  return 0;
}

// Each match overwrites the one before, so the result rests on the scan's oldest-first order.
std::string NewestToRestore(const std::string& folder, const std::string& system) {
  std::string error, newest;
  for (const Found& f : ReportFolders(folder, error))
    if (f.read && f.journal.system == system && NeedsRestore(f.journal)) newest = f.folder.string();
  return newest;
}

}  // namespace qlxmigrate
