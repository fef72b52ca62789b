#include "tools/qlxmigrate/restore.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "platform/durable.h"
#include "platform/system.h"
#include "tools/qlxmigrate/confine.h"
#include "tools/qlxmigrate/content.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/journal.h"
#include "tools/qlxmigrate/lock.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/report.h"
#include "tools/qlxmigrate/snapshot.h"
#include "tools/qlxmigrate/status.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

using Kind = dos::PathFacts::Kind;

// One file of the run, from every started step's entry that names it.
struct FileAction {
  std::string path;
  std::string root;               // the installation's folder it lies below
  std::optional<Content> before;  // nullopt: the run made it
  bool checked = false;           // the run's last step on it ended: `after` is what it left
  std::optional<Content> after;
  size_t step = 0;  // the last step that named it
};

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the report folder leads a restore to, and every reason not to
// trust it: entries that are not absolute and normal, or lie outside the
// installation's folders or inside the report folder, a file that two
// entries give two states before the run, installation folders that are
// not those of the run's plan.
class Reading {
 public:
  Reading(const fs::path& report, const Journal& journal) : report_(report), j_(journal) {}

  std::vector<std::string> Check(std::vector<FileAction>& files, std::vector<std::string>& new_folders) {
    CheckInstallation();
    std::map<std::string, size_t> at;  // path: index in files
    for (const JournalStep& s : j_.steps) {
      for (const JournalFile& f : s.files) {
        const std::string root = Root(f.path, "a file of step " + std::to_string(s.number));
        if (root.empty()) continue;
        auto [it, added] = at.emplace(f.path, files.size());
        if (added) files.push_back({f.path, root, f.before, false, std::nullopt, 0});
        FileAction& a = files[it->second];
        if (a.before != f.before)
          problems_.push_back(f.path + ": the steps' entries give it two states before the run");
        a.step = s.number;
        a.checked = s.state == StepState::kEnded && f.after_known;
        a.after = f.after;
      }
      for (const std::string& d : s.new_folders)
        if (!Root(d, "a folder of step " + std::to_string(s.number)).empty() &&
            std::find(new_folders.begin(), new_folders.end(), d) == new_folders.end())
          new_folders.push_back(d);
    }
    for (const auto& [path, ns] : j_.folder_times) Root(path, "a folder time", true);
    return problems_;
  }

 private:
  // The folder of the installation that holds the entry; empty, with the
  // problem, when the entry may not be touched.
  std::string Root(const std::string& path, const std::string& what, bool itself_too = false) {
    std::string root;
    if (!IsPlainAbsolute(path)) {
      problems_.push_back(what + ": " + CommentText(path) + " is no absolute, normal path");
    } else if (path == report_.string() || IsBelow(path, report_.string()) ||
               IsBelow(report_.string(), path)) {
      problems_.push_back(what + ": " + path + " is the report folder's");
    } else if (path == j_.lock) {
      problems_.push_back(what + ": " + path + " is the installation's lock");
    } else if (root = FolderHolding(path, j_.folders, itself_too); root.empty()) {
      problems_.push_back(what + ": " + path + " lies outside the installation's folders");
    }
    return root;
  }

  // The installation's folders as the report names them, and as the run's
  // plan (kept in the report folder) finds them now.
  void CheckInstallation() {
    for (const std::string& f : j_.folders)
      if (!IsPlainAbsolute(f) || f == "/")
        problems_.push_back("the installation's folder " + CommentText(f) + " is no absolute, normal path");
    if (std::find(j_.folders.begin(), j_.folders.end(), j_.system) == j_.folders.end() ||
        j_.lock != LockPath(j_.system))
      problems_.push_back("the installation's system folder and lock are not among its folders");
    Plan plan;
    std::vector<std::string> plan_problems;
    std::string error;
    if (!LoadPlan((report_ / "plan.txt").string(), plan, plan_problems, error)) {
      problems_.push_back("the run's plan " + (report_ / "plan.txt").string() + ": " + error);
      return;
    }
    std::set<std::string> found;
    for (const std::string& f : QuilexFolders(FindInstallation(PlaceOf(plan)))) found.insert(PlainPath(f));
    if (found != std::set<std::string>(j_.folders.begin(), j_.folders.end()))
      problems_.push_back("the installation's folders are not those that the run's plan (plan.txt) finds");
  }

  const fs::path& report_;
  const Journal& j_;
  std::vector<std::string> problems_;
};

// Why a file, its backup or a folder cannot be reached without a link.
std::vector<std::string> NotReachable(const fs::path& report, const Journal& j,
                                      const std::vector<FileAction>& files,
                                      const std::vector<std::string>& new_folders) {
  std::vector<std::string> problems;
  const std::string backups = (report / "backup").string();
  const auto note = [&](std::string problem) {
    if (!problem.empty()) problems.push_back(std::move(problem));
  };
  if (dos::LookAt(report.string()).kind == Kind::kLink || dos::LookAt(backups).kind != Kind::kFolder)
    problems.push_back(backups + " is no folder of the report folder");
  for (const FileAction& f : files) {
    note(NotClear(f.root, f.path));
    if (!f.before) continue;
    const std::string backup = BackupPath(report, f.path).string();
    note(NotClear(backups, backup));
    if (dos::LookAt(backup).kind != Kind::kFile) problems.push_back(backup + ": the backup is missing");
  }
  for (const std::string& d : new_folders) note(NotClear(FolderHolding(d, j.folders), d, true));
  for (const auto& [path, ns] : j.folder_times) {
    const std::string root = FolderHolding(path, j.folders);
    if (!root.empty()) note(NotClear(root, path, true));
    else if (dos::LookAt(path).kind == Kind::kLink) problems.push_back(path + " is a symbolic link");
  }
  return problems;
}

// What a file holds now; nullopt when there is none (`other` when there is
// something that is no regular file).
std::optional<Content> Now(const std::string& path, bool& other) {
  const dos::PathFacts facts = dos::LookAt(path);
  other = facts.kind != Kind::kFile && facts.kind != Kind::kAbsent;
  if (facts.kind != Kind::kFile) return std::nullopt;
  std::string error;
  std::optional<Content> c = ContentOf(path, error);
  other = !c;
  return c;
}

// How a file differs from what it should hold; empty when it does not.
std::string Difference(const std::optional<Content>& now, bool other, const std::optional<Content>& want) {
  if (other) return "is no regular file now";
  if (!now && !want) return {};
  if (!now) return "is gone";
  if (!want) return "was made anew";
  if (now->size != want->size)
    return "holds " + std::to_string(now->size) + " bytes, not " + std::to_string(want->size);
  if (now->mtime_ns != want->mtime_ns) return "has another time";
  if (now->xxh3 != want->xxh3) return "holds other bytes";
  return {};
}

class Restoration {
 public:
  Restoration(const RestoreOptions& options, const fs::path& report, Journal& journal)
      : o_(options), report_(report), j_(journal) {}

  int Run() {
    std::vector<std::string> refused = Reading(report_, j_).Check(files_, new_folders_);
    if (refused.empty()) refused = NotReachable(report_, j_, files_, new_folders_);
    if (!refused.empty()) return Refuse(2, "the report folder names what a restore may not touch", refused);
    Holder me{dos::ProcessId(), "restore", Stamp(dos::Now(), true), j_.plan, report_.string()};
    std::string error;
    untouched_time_ = dos::LookAt(j_.system).mtime_ns;
    if (o_.dry_run) {
      if (std::optional<Holder> holder = CurrentHolder(j_.system))
        return Refuse(1, "the installation " + j_.system + " is in use by " + Describe(*holder), {});
    } else if (!lock_.Take(j_.system, me, error)) {
      return Refuse(1, error, {});
    }
    if (j_.steps.empty()) {
      // Only the lock file may be left, if anything: it goes.
      lock_.Release(SystemTime());
      std::cout << "the run changed nothing (it ended before its first step): nothing to undo\n";
      return 0;
    }
    if (std::vector<std::string> damaged = DamagedBackups(); !damaged.empty())
      return Refuse(2, "backups differ from what the run backed up", damaged);
    std::vector<std::string> changed = Changed();
    if (!changed.empty() && !o_.force)
      return Refuse(
          1,
          Plural(changed.size(), "file has", "files have") +
              " changed since the run left them (--force puts back the state before the run anyway)",
          changed);
    for (const std::string& c : changed) std::cout << "changed since the run, put back anyway: " << c << "\n";
    Tell();
    if (o_.dry_run) return 0;
    j_.restore_state = kRestoreStarted;
    j_.restored_at = me.started;
    j_.restored_by = me.pid;
    if (!SaveJournal(report_, j_, error)) return Refuse(1, "the journal cannot be marked: " + error, {});
    PutBack();
    Remove();
    PutBackTimes();
    std::vector<std::string> sync_errors;
    SyncAll(j_.folders, sync_errors);
    failures_.insert(failures_.end(), sync_errors.begin(), sync_errors.end());
    if (!failures_.empty()) {
      for (const std::string& f : failures_) std::cerr << "qlxmigrate: " << f << "\n";
      std::cout << "restore incomplete: " << Plural(failures_.size(), "failure", "failures")
                << "; mend the cause and restore again\n";
      return 1;
    }
    j_.restore_state = kRestoreDone;
    if (!SaveJournal(report_, j_, error))
      std::cerr << "qlxmigrate: the journal cannot be marked restored: " << error << "\n";
    // The lock file goes, and with it the system folder's time once more.
    lock_.Release(SystemTime());
    std::cout << "restored: " << Plural(put_back_, "file", "files") << " put back and verified, " << removed_
              << " removed, " << Plural(folders_removed_, "folder", "folders") << " removed\n";
    return 0;
  }

 private:
  // Nothing done: the lock file, if this restore made it, goes without a
  // trace.
  int Refuse(int code, const std::string& why, const std::vector<std::string>& items) {
    lock_.Release(untouched_time_);
    std::cerr << "qlxmigrate: nothing restored: " << why << (items.empty() ? "\n" : ":\n");
    for (const std::string& i : items) std::cerr << "  " << CommentText(i) << "\n";
    return code;
  }

  std::vector<std::string> DamagedBackups() const {
    std::vector<std::string> damaged;
    for (const FileAction& f : files_) {
      if (!f.before) continue;
      std::string error;
      std::optional<Content> c = ContentOf(BackupPath(report_, f.path).string(), error);
      if (!c) damaged.push_back(error);
      else if (c->size != f.before->size || c->xxh3 != f.before->xxh3)
        damaged.push_back(BackupPath(report_, f.path).string() + ": not the bytes of " + f.path +
                          " before the run");
    }
    return damaged;
  }

  // The files that are no longer as the run left them. After a restore
  // that was stopped, a file may hold its state before the run too.
  std::vector<std::string> Changed() {
    std::vector<std::string> changed;
    for (FileAction& f : files_) {
      bool other = false;
      const std::optional<Content> now = Now(f.path, other);
      now_[f.path] = now;
      if (!f.checked) continue;
      const std::string difference = Difference(now, other, f.after);
      if (difference.empty()) continue;
      if (j_.restore_state == kRestoreStarted && Difference(now, other, f.before).empty()) continue;
      changed.push_back(f.path + " " + difference);
    }
    return changed;
  }

  void Tell() const {
    const char* will = o_.dry_run ? "would " : "";
    std::cout << "run of " << CommentText(j_.plan) << ", started " << j_.started << ": "
              << CommentText(RunOutcome(j_, false)) << "\n";
    std::vector<const FileAction*> back, gone;
    for (const FileAction& f : files_) (f.before ? back : gone).push_back(&f);
    std::cout << will << (o_.dry_run ? "put back " : "puts back ") << Plural(back.size(), "file", "files")
              << " from " << (report_ / "backup").string() << ":\n";
    for (const FileAction* f : back) std::cout << "  " << CommentText(f->path) << "\n";
    std::cout << will << (o_.dry_run ? "remove " : "removes ") << Plural(gone.size(), "file", "files")
              << " the run may have made, where there:\n";
    for (const FileAction* f : gone) std::cout << "  " << CommentText(f->path) << "\n";
    std::cout << will << (o_.dry_run ? "remove " : "removes ")
              << Plural(new_folders_.size(), "folder", "folders")
              << " the run may have made, where there and empty:\n";
    for (const std::string& d : new_folders_) std::cout << "  " << CommentText(d) << "\n";
    std::cout << will << (o_.dry_run ? "put back " : "puts back ") << "the times of "
              << Plural(j_.folder_times.size(), "folder", "folders") << " as they were before the run:\n";
    for (const auto& [path, ns] : j_.folder_times) std::cout << "  " << CommentText(path) << "\n";
    for (const FileAction& f : files_)
      if (!f.checked) {
        std::cout << "step " << f.step << " was stopped: its files are put back without a check\n";
        break;
      }
    std::cout << std::flush;
  }

  // Each backed-up file over what is there now, unless it holds its state
  // before the run already; then read back against the journal's hash.
  void PutBack() {
    for (const FileAction& f : files_) {
      if (!f.before) continue;
      if (Difference(now_[f.path], false, f.before).empty()) {
        ++put_back_;
        continue;
      }
      std::error_code ec;
      fs::create_directories(fs::path(f.path).parent_path(), ec);
      std::string error;
      std::optional<Content> copied = CopyWithContent(BackupPath(report_, f.path).string(), f.path, error);
      if (copied) dos::SetModificationTime(f.path, f.before->mtime_ns, error);
      bool other = false;
      const std::optional<Content> now = copied ? Now(f.path, other) : std::nullopt;
      if (!copied) failures_.push_back("not put back: " + error);
      else if (std::string d = Difference(now, other, f.before); !d.empty())
        failures_.push_back("put back, but " + f.path + " " + d + " than its backup");
      else ++put_back_;
    }
  }

  // The files and then the folders the run made, the deepest first; a
  // folder that holds something else stays.
  void Remove() {
    for (const FileAction& f : files_) {
      if (f.before || dos::LookAt(f.path).kind != Kind::kFile) continue;
      std::error_code ec;
      fs::remove(f.path, ec);
      if (ec) failures_.push_back("not removed: " + f.path + ": " + ec.message());
      else ++removed_;
    }
    std::vector<std::string> folders = new_folders_;
    std::sort(folders.rbegin(), folders.rend());
    for (const std::string& d : folders) {
      std::error_code ec;
      if (dos::LookAt(d).kind != Kind::kFolder) continue;
      if (!fs::is_empty(d, ec)) {
        std::cout << "kept " << CommentText(d) << ", which holds files the run did not make\n";
        continue;
      }
      fs::remove(d, ec);
      if (ec) failures_.push_back("not removed: " + d + ": " + ec.message());
      else ++folders_removed_;
    }
  }

  void PutBackTimes() {
    for (const auto& [path, ns] : j_.folder_times) {
      std::string error;
      if (dos::LookAt(path).kind == Kind::kFolder && !dos::SetModificationTime(path, ns, error))
        failures_.push_back("the folder's time not put back: " + error);
    }
  }

  // The system folder's time before the run; nullopt where the journal
  // has none.
  std::optional<int64_t> SystemTime() const {
    for (const auto& [path, ns] : j_.folder_times)
      if (path == j_.system) return ns;
    return std::nullopt;
  }

  const RestoreOptions& o_;
  const fs::path report_;
  Journal& j_;
  InstallationLock lock_;
  int64_t untouched_time_ = 0;  // the system folder's before the lock
  std::vector<FileAction> files_;
  std::vector<std::string> new_folders_;
  std::map<std::string, std::optional<Content>> now_;
  std::vector<std::string> failures_;
  size_t put_back_ = 0, removed_ = 0, folders_removed_ = 0;
};

}  // namespace

int Restore(const RestoreOptions& options) {
  const fs::path report = PlainPath(options.report_dir);
  std::cout << "qlxmigrate restore " << CommentText(report.string()) << std::endl;
  Journal journal;
  std::string error;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(report / kManifest, ec)) &&
      fs::exists(fs::symlink_status(report / kOldManifest, ec))) {
    std::cerr << "qlxmigrate: nothing restored: " << report.string()
              << " was made by an earlier qlxmigrate (manifest.txt); put its backup/ back by hand\n";
    return 2;
  }
  if (!LoadJournal(report, journal, error)) {
    std::cerr << "qlxmigrate: nothing restored: " << CommentText(error) << "\n";
    return 2;
  }
  if (journal.restore_state == kRestoreDone) {
    std::cout << "already restored (" << journal.restored_at << "): nothing done\n";
    return 0;
  }
  return Restoration(options, report, journal).Run();
}

}  // namespace qlxmigrate
