#include "tools/qlxmigrate/run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/console.h"
#include "platform/durable.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tools/qlxmigrate/check.h"
#include "tools/qlxmigrate/children.h"
#include "tools/qlxmigrate/confine.h"
#include "tools/qlxmigrate/content.h"
#include "tools/qlxmigrate/journal.h"
#include "tools/qlxmigrate/lock.h"
#include "tools/qlxmigrate/progress.h"
#include "tools/qlxmigrate/report.h"
#include "tools/qlxmigrate/snapshot.h"
#include "tools/qlxmigrate/status.h"
#include "tools/qlxmigrate/summary_line.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// One run of a checked plan, phase by phase. The journal (journal.h) is on
// disk before anything of the installation changes, and names each step's
// files before the step starts.
class Migration {
 public:
  Migration(const RunOptions& options, const Plan& plan, const InstallationState& found, Holder& holder,
            const dos::DateTime& now, const dos::InterruptForwarding& interrupts)
      : options_(options),
        plan_(plan),
        holder_(holder),
        interrupts_(interrupts),
        system_(PlainPath(found.system.posix)),
        folders_(PlainFolders(QuilexFolders(found))),
        now_(now) {}

  // The report folder, with the plan in it and the journal's first state,
  // before the lock file's coming changes the installation: a run killed
  // at any moment from there on leaves a journal whose restore undoes it.
  bool MakeReport() {
    std::string error;
    if (!MakeReportFolder(options_.report_dir, now_, report_, made_report_, error)) {
      std::cerr << "qlxmigrate: not run: the report folder " << error << "\n";
      return false;
    }
    holder_.report_folder = report_.string();
    journal_.pid = holder_.pid;
    journal_.started = holder_.started;
    journal_.started_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    journal_.plan = holder_.plan;
    journal_.report_folder = report_.string();
    journal_.system = system_;
    journal_.folders = folders_;
    journal_.lock = LockPath(system_);
    journal_.folder_times = {{system_, dos::LookAt(system_).mtime_ns}};
    if (!dos::WriteFileAtomically((report_ / "plan.txt").string(), plan_.file_text, error) || !Save(error)) {
      std::cerr << "qlxmigrate: not run: the report folder cannot be written: " << error << "\n";
      UnmakeReport();
      return false;
    }
    return true;
  }

  // The installation's lock, held from the check to the report.
  bool Lock() {
    std::string refusal;
    if (lock_.Take(system_, holder_, refusal)) return true;
    std::cerr << "qlxmigrate: not run: " << refusal << "; nothing was changed\n";
    UnmakeReport();
    return false;
  }

  // The check, under the lock: what it finds stays so while the run lasts.
  bool Check(std::vector<std::string> parse_problems) {
    const std::string reports_in = report_.parent_path().string();
    checked_ = CheckPlan(plan_, std::move(parse_problems), options_.allow_append,
                         NewestToRestore(reports_in, system_));
    if (checked_.problems.empty() && PlainFolders(QuilexFolders(checked_.installation)) == folders_) {
      journal_.step_count = checked_.steps.size();
      std::cout << "qlxmigrate run " << options_.plan_path << ": report in " << report_.string() << std::endl;
      return true;
    }
    std::cout << "qlxmigrate run " << options_.plan_path << "\n";
    PrintCheck(checked_);
    std::cerr << "qlxmigrate: not run: the plan has " << checked_.problems.size() << " problem"
              << (checked_.problems.size() == 1 ? "" : "s") << "; nothing was changed\n";
    UnmakeReport();
    lock_.Release(SystemTime());
    return false;
  }

  // The state of every file a step may write, each one there backed up,
  // and the folders of the installation with their times: on disk before
  // anything changes.
  bool BackUp() {
    start_ = TakeSnapshot(folders_, report_, &start_folders_);
    std::set<std::string> folders(folders_.begin(), folders_.end());
    folders.insert(start_folders_.begin(), start_folders_.end());
    const int64_t system_time = SystemTime();
    journal_.state = kBackingUp;
    journal_.folder_times.clear();
    for (const std::string& f : folders)
      journal_.folder_times.emplace_back(f, f == system_ ? system_time : dos::LookAt(f).mtime_ns);
    std::string error;
    if (!Save(error)) return NotRun("the journal cannot be written: " + error);
    std::vector<std::string> to_back_up;
    for (size_t i = 0; i < checked_.steps.size(); ++i)
      if (!ForeseeStep(i, to_back_up, error)) return NotRun(error);
    for (const std::string& path : to_back_up) {
      if (interrupts_.Received() != 0)
        return NotRun("interrupted by " + dos::SignalName(interrupts_.Received()) + " during the backup");
      std::error_code ec;
      const fs::path backup = BackupPath(report_, path);
      fs::create_directories(backup.parent_path(), ec);
      std::optional<Content> c = CopyWithContent(path, backup.string(), error);
      if (!c) return NotRun("the backup failed: " + error);
      before_[path] = *c;
      known_[path] = *c;
      backup_.push_back(path);
    }
    std::vector<std::string> sync_errors;
    SyncAll({report_.string()}, sync_errors);
    if (!sync_errors.empty()) return NotRun("the backup is not on disk: " + sync_errors.front());
    journal_.state = kRunning;
    if (!Save(error)) return NotRun("the journal cannot be written: " + error);
    std::cout << "backed up " << backup_.size() << " file" << (backup_.size() == 1 ? "" : "s") << " into "
              << (report_ / "backup").string() << std::endl;
    return true;
  }

  // The steps in order, up to the first that fails or the first signal
  // (SIGINT, SIGTERM, SIGHUP): the step it came during is passed it and
  // waited for, and no step starts after it.
  void RunSteps() {
    Snapshot before = start_;
    for (size_t i = 0; i < checked_.steps.size() && steps_ok_; ++i) {
      if (interrupts_.Received() != 0) {
        interrupted_at_ = i + 1;
        return;
      }
      before = RunStep(i, before);
      if (interrupts_.Received() != 0) {
        interrupted_at_ = i + 1;
        return;
      }
    }
  }

  // 128 + the signal that interrupted the run, else `code`.
  int ExitCode(int code) const { return interrupts_.Received() != 0 ? 128 + interrupts_.Received() : code; }

  // qlxcheck, then report.txt and report.json; the exit code.
  int Report() {
    int check_exit = -1;
    // An interrupted run is reported at once: qlxcheck is not started.
    Json check = interrupts_.Received() != 0
                     ? Json{{"run", false}, {"error", "not run: the run was interrupted"}}
                     : RunQlxcheck(plan_, report_, check_exit);
    const bool check_ok = check_exit == 0;
    std::vector<std::string> next = NextSteps(plan_, checked_.installation, steps_);
    AddMissingAreas(next);
    std::string result;
    const int signal = interrupts_.Received();
    if (signal != 0) {
      const size_t m = checked_.steps.size();
      result = interrupted_at_ == 0 ? "interrupted by " + dos::SignalName(signal) + " after the last step, " +
                                          "before qlxcheck and the report"
                                    : "interrupted at step " + std::to_string(interrupted_at_) + " of " +
                                          std::to_string(m) + " by " + dos::SignalName(signal);
      next.insert(next.begin(), "put the earlier installation back: qlxmigrate restore " + report_.string() +
                                    "; then run the plan again");
    } else if (!steps_ok_) {
      const Json& last = steps_.back();
      result = "FAILED: step " + std::to_string(last["number"].get<size_t>()) + " (" +
               last["program"].get<std::string>() + ") " +
               (last.value("started", false) ? last["ending"].get<std::string>()
                                             : std::string("could not start")) +
               "; the steps behind it were not run";
      next.insert(next.begin(), "put the earlier installation back: qlxmigrate restore " + report_.string() +
                                    "; mend the cause and run the plan again");
    } else if (!check_ok) {
      const bool ran = check.value("run", false);
      result = ran ? "every step ended with 0, but qlxcheck found errors"
                   : "every step ended with 0, but qlxcheck could not check the result";
      next.insert(next.begin(),
                  ran ? "look at qlxcheck's findings above (qlxcheck.json)"
                      : "check the installation with qlxcheck (not found): " + check.value("error", ""));
    } else {
      result = "every step ended with 0 and qlxcheck found no error";
    }
    Json environment = Json::object(), environment_hex = Json::object();
    for (const auto& [n, v] : plan_.environment) {
      Json one = Json::object();
      PutName(one, "value", v);
      environment[n] = one["value"];
      if (one.contains("value_hex")) environment_hex[n] = one["value_hex"];
    }
    Json r = Json::object();
    PutName(r, "plan", journal_.plan);
    r["started"] = Stamp(now_, true);
    PutName(r, "report_folder", report_.string());
    r["environment"] = environment;
    if (!environment_hex.empty()) r["environment_hex"] = environment_hex;
    r["column"] = options_.column;
    r["allow_append"] = options_.allow_append;
    PutNames(r, "backup", backup_);
    r["step_count"] = checked_.steps.size();
    r["steps"] = steps_;
    r["qlxcheck"] = check;
    r["next"] = Json::array();
    for (const std::string& n : next) r["next"].push_back(JsonText(n));
    r["result"] = JsonText(result);
    r["ok"] = steps_ok_ && check_ok;
    const std::string text = ReportText(r);
    // Every text is UTF-8 by now; should one not be, it is replaced rather
    // than lose the report.
    bool written =
        WriteFile(report_ / "report.json", r.dump(2, ' ', false, Json::error_handler_t::replace) + "\n") &&
        WriteFile(report_ / "report.txt", text);
    std::vector<std::string> sync_errors;
    SyncAll({report_.string()}, sync_errors);
    journal_.state = signal != 0 ? kInterrupted : steps_ok_ ? kFinished : kFailed;
    journal_.result = result;
    std::string error;
    written = Save(error) && written;
    std::cout << "\n" << text.substr(text.find("\nqlxcheck: ") + 1);
    std::cout << "report: " << (report_ / "report.txt").string() << std::endl;
    if (signal != 0)
      std::cout << result << "; undo it with: qlxmigrate restore " << report_.string() << std::endl;
    if (!written) {
      std::cerr << "qlxmigrate: the report cannot be written into " << report_.string()
                << (error.empty() ? "" : ": " + error) << "\n";
      return signal != 0 ? 128 + signal : 1;
    }
    // A signal that came once the result was told changes nothing of it.
    return signal != 0 ? 128 + signal : steps_ok_ && check_ok ? 0 : 1;
  }

 private:
  static std::vector<std::string> PlainFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> plain;
    plain.reserve(folders.size());
    for (const std::string& f : folders) plain.push_back(PlainPath(f));
    return plain;
  }

  bool Save(std::string& error) { return SaveJournal(report_, journal_, error); }

  // A run that stops before its first step: the journal says so.
  bool NotRun(const std::string& why) {
    std::cerr << "qlxmigrate: not run: " << why << "; nothing was changed\n";
    journal_.state = kFailed;
    journal_.result = "not run: " + why;
    std::string error;
    Save(error);
    lock_.Release(SystemTime());
    return false;
  }

  // The system folder's time before the lock file came.
  int64_t SystemTime() const {
    for (const auto& [path, ns] : journal_.folder_times)
      if (path == system_) return ns;
    return 0;
  }

  // The report folder of a run that did not start goes again: what this
  // run made of it, the folder too where it made that.
  void UnmakeReport() {
    std::error_code ec;
    for (const char* made : {"steps", "backup", "plan.txt", kManifest}) fs::remove_all(report_ / made, ec);
    if (made_report_) fs::remove(report_, ec);
  }

  // Step i's files and the folders it may make, each file's state before
  // the run found once: those there are added to `to_back_up`. False with
  // the reason where a restore could not undo what the step writes.
  bool ForeseeStep(size_t i, std::vector<std::string>& to_back_up, std::string& error) {
    const CheckedStep& cs = checked_.steps[i];
    const std::string at = "step " + std::to_string(i + 1) + " (" + cs.step->program() + ") writes ";
    std::vector<std::string>& files = step_files_[i];
    std::vector<std::string>& new_folders = step_folders_[i];
    for (const Target& t : cs.files.targets) {
      if (t.planned.empty()) continue;
      const std::string path = PlainPath(t.planned);
      const std::string root = FolderHolding(path, folders_);
      if (root.empty()) {
        error = at + path + ", outside the Quilex folders";
        return false;
      }
      // A file where a folder should be, or a FIFO where the file should
      // be, leaves the converter nothing it could write there (it fails);
      // a link would lead it, and a restore, elsewhere.
      std::string why;
      const Way way = WayTo(root, path, false, why);
      if (way == Way::kLink) {
        error = at + path + ", but " + why;
        return false;
      }
      if (way == Way::kBlocked) continue;
      if (std::find(files.begin(), files.end(), path) != files.end()) continue;
      files.push_back(path);
      if (!before_.count(path)) {
        before_[path] = std::nullopt;
        if (dos::LookAt(path).kind == dos::PathFacts::Kind::kFile) to_back_up.push_back(path);
      }
      NewFolders(root, path.substr(0, path.rfind('/')), new_folders);
    }
    // The folders it makes whatever it writes into them.
    for (const std::string& planned : cs.files.folders) {
      const std::string folder = PlainPath(planned);
      const std::string root = FolderHolding(folder, folders_);
      std::string why;
      if (root.empty() || WayTo(root, folder, true, why) != Way::kClear) continue;
      NewFolders(root, folder, new_folders);
    }
    return true;
  }

  // The folders from below `root` down to `folder` that are not there.
  static void NewFolders(const std::string& root, const std::string& folder,
                         std::vector<std::string>& new_folders) {
    for (size_t cut = folder.find('/', root.size() + 1);; cut = folder.find('/', cut + 1)) {
      const std::string one = folder.substr(0, cut);
      if (dos::LookAt(one).kind == dos::PathFacts::Kind::kAbsent &&
          std::find(new_folders.begin(), new_folders.end(), one) == new_folders.end())
        new_folders.push_back(one);
      if (cut == std::string::npos) return;
    }
  }

  // What a file holds now; its content hashed again only when its size or
  // time moved since it was last hashed.
  std::optional<Content> StateNow(const std::string& path) {
    const dos::PathFacts now = dos::LookAt(path);
    if (now.kind != dos::PathFacts::Kind::kFile) return std::nullopt;
    auto known = known_.find(path);
    if (known != known_.end() && known->second.size == now.size && known->second.mtime_ns == now.mtime_ns)
      return known->second;
    std::string error;
    std::optional<Content> c = ContentOf(path, error);
    if (c) known_[path] = *c;
    return c;
  }

  // The journal's entry of a step that is about to start.
  JournalStep StepEntry(size_t i, const std::string& command) {
    JournalStep js;
    js.number = i + 1;
    js.program = checked_.steps[i].step->program();
    js.command = command;
    for (const std::string& path : step_files_[i]) {
      js.files.push_back({path, before_.at(path), true, false, std::nullopt});
      journaled_.insert(path);
    }
    js.new_folders = step_folders_[i];
    journaled_folders_.insert(js.new_folders.begin(), js.new_folders.end());
    return js;
  }

  // What the journal records of a step that ended: how it ended, the files
  // and folders it made that no description foresaw, and what each of its
  // files holds now.
  void EndStep(JournalStep& js, const dos::ChildResult& r, const Snapshot& after,
               const std::set<std::string>& after_folders) {
    js.state = StepState::kEnded;
    js.exit_code = !r.started ? -1 : r.signal ? 128 + r.signal : r.exit_code;
    js.signal = r.signal;
    js.passed_on = r.passed_on;
    for (const auto& [path, state] : after)
      if (!start_.count(path) && journaled_.insert(path).second)
        js.files.push_back({path, std::nullopt, false, false, std::nullopt});
    for (const std::string& d : after_folders)
      if (!start_folders_.count(d) && journaled_folders_.insert(d).second) js.new_folders.push_back(d);
    for (JournalFile& f : js.files) {
      f.after = StateNow(f.path);
      f.after_known = true;
    }
  }

  // The areas a step that ran passed over for want of their folders, which
  // no table written keeps (DEMPRIF writes no directory for them).
  void AddMissingAreas(std::vector<std::string>& next) const {
    for (size_t i = 0; i < steps_.size() && i < checked_.steps.size(); ++i)
      for (const std::string& area : checked_.steps[i].missing_areas) {
        const std::string said = area.substr(0, area.find(':'));
        if (std::any_of(next.begin(), next.end(),
                        [&](const std::string& n) { return n.starts_with(said + ":"); }))
          continue;
        next.push_back(area + "; " + checked_.steps[i].step->program() +
                       " passed it over: make the folder (or mend the area's path) and run the step again");
      }
  }

  // Runs step i; what the Quilex folders hold after it.
  Snapshot RunStep(size_t i, const Snapshot& before) {
    const CheckedStep& cs = checked_.steps[i];
    const Step& step = *cs.step;
    const std::string command = CommandLine(step.words);
    const std::string stem = TwoDigits(static_cast<int>(i + 1)) + "-" + step.program();
    Json s = {{"number", i + 1}, {"line", step.line}};
    PutName(s, "command", command);
    s["program"] = step.program();
    PutName(s, "executable", cs.executable);
    // The step's files are on disk in the journal before it starts.
    journal_.steps.push_back(StepEntry(i, command));
    std::string journal_error;
    if (!Save(journal_error)) {
      journal_.steps.pop_back();
      s["started"] = false;
      s["error"] = JsonText("the journal cannot be written: " + journal_error);
      std::cout << "step " << i + 1 << "/" << checked_.steps.size() << ": " << command
                << "\n  not started: " << s["error"].get<std::string>() << std::endl;
      steps_.push_back(std::move(s));
      steps_ok_ = false;
      return before;
    }
    dos::ChildProgram p;
    p.path = cs.executable;
    p.args.assign(step.words.begin() + 1, step.words.end());
    SetChildEnvironment(plan_, p);
    if (ConverterOf(step)->asks_description_column) p.stdin_text = std::to_string(options_.column) + "\n";
    p.stdout_path = (report_ / "steps" / (stem + ".out.txt")).string();
    p.stderr_path = (report_ / "steps" / (stem + ".err.txt")).string();
    const qlx::Converter* converter = ConverterOf(step);
    const qlx::SourceCount counted = CountSources(step, checked_.installation);
    Progress progress(terminal_, i + 1, checked_.steps.size(), command, ExpectedLines(converter, counted),
                      p.stdout_path);
    const dos::ChildResult r = dos::RunChild(p, [&] { progress.Poll(); });
    const double seconds = r.seconds;
    // What the step wrote is on disk before the report calls it done.
    std::vector<std::string> sync_errors;
    SyncAll(folders_, sync_errors);
    std::set<std::string> after_folders;
    Snapshot after = TakeSnapshot(folders_, report_, &after_folders);
    EndStep(journal_.steps.back(), r, after, after_folders);
    if (!Save(journal_error)) sync_errors.push_back("the journal cannot be written: " + journal_error);

    s["started"] = r.started;
    std::string done;
    if (!r.started) {
      s["error"] = JsonText(r.error);
      done = "not started: " + r.error;
      steps_ok_ = false;
    } else {
      done = DescribeEnd(step, r, seconds, sync_errors, ReadText(p.stderr_path), s);
    }
    s["stdout"] = "steps/" + stem + ".out.txt";
    s["stderr"] = "steps/" + stem + ".err.txt";
    s["sources_counted"] = CountedJson(converter, counted);
    s["files"] = ChangedFiles(before, after, cs.files);
    steps_.push_back(std::move(s));
    progress.Done(done);
    return after;
  }

  // The report's part of a step that ran: its exit, its errors, the
  // converter's own count; the line that ends the step on the console.
  std::string DescribeEnd(const Step& step, const dos::ChildResult& r, double seconds,
                          const std::vector<std::string>& sync_errors, const std::string& err_text, Json& s) {
    const int exit_code = r.signal ? 128 + r.signal : r.exit_code;
    s["exit_code"] = exit_code;
    if (r.signal) s["signal"] = r.signal;
    s["ending"] = r.Ending();
    s["seconds"] = seconds;
    Json errors = Json::array();
    for (const std::string& l : OtherLines(step.program(), err_text)) errors.push_back(JsonText(l));
    for (const std::string& l : sync_errors) errors.push_back(JsonText(l));
    s["stderr_lines"] = errors;
    auto summary = FindSummary(step.program(), err_text);
    Json clauses = nullptr;
    if (summary) {
      clauses = Json::array();
      for (const Clause& c : *summary) clauses.push_back(ClauseJson(c));
    }
    s["converter_summary"] = clauses;
    std::ostringstream line;
    line << step.program() << " " << r.Ending() << " after " << std::fixed << std::setprecision(2) << seconds
         << " s";
    if (summary && !summary->empty()) line << ": " << ClauseText(summary->front());
    std::string done = line.str();
    if (exit_code != 0 || !sync_errors.empty()) {
      steps_ok_ = false;
      for (const Json& e : errors) done += "\n  " + e.get<std::string>();
    }
    return done;
  }

  const RunOptions& options_;
  const Plan& plan_;
  Holder& holder_;
  const dos::InterruptForwarding& interrupts_;
  size_t interrupted_at_ = 0;  // the step (from 1) during or before which a signal came
  const std::string system_;
  const std::vector<std::string> folders_;
  InstallationLock lock_;
  CheckResult checked_;
  bool made_report_ = false;
  const dos::DateTime now_;
  // A bar is drawn with control codes: only where the terminal acts on them.
  const bool terminal_ = dos::TerminalTakesControlCodes();
  fs::path report_;
  Journal journal_;
  std::vector<std::string> backup_;
  Snapshot start_;
  std::set<std::string> start_folders_;
  std::map<size_t, std::vector<std::string>> step_files_, step_folders_;  // by step index
  // Every file and folder that the entry of a step started so far names.
  std::set<std::string> journaled_, journaled_folders_;
  std::map<std::string, std::optional<Content>> before_;  // each file's state before the run
  std::map<std::string, Content> known_;                  // the last content hashed of a file
  Json steps_ = Json::array();
  bool steps_ok_ = true;
};

}  // namespace

int RunPlan(const RunOptions& options) {
  Plan plan;
  std::vector<std::string> parse_problems;
  std::string error;
  if (!LoadPlan(options.plan_path, plan, parse_problems, error)) {
    std::cerr << "qlxmigrate: " << options.plan_path << ": " << error << "\n";
    return 2;
  }
  const InstallationState found = FindInstallation(PlaceOf(plan));
  if (!found.system.exists) {
    // Nothing to lock and nothing to change: the check says why.
    const CheckResult checked = CheckPlan(plan, parse_problems, options.allow_append);
    std::cout << "qlxmigrate run " << options.plan_path << "\n";
    PrintCheck(checked);
    std::cerr << "qlxmigrate: not run: the plan has " << checked.problems.size() << " problem"
              << (checked.problems.size() == 1 ? "" : "s") << "; nothing was changed\n";
    return 1;
  }
  const dos::DateTime now = dos::Now();
  Holder me{dos::ProcessId(), "run", Stamp(now, true), PlainPath(options.plan_path), ""};
  // From here a signal ends the run between steps, never in the middle of
  // what the journal would have to tell.
  const dos::InterruptForwarding interrupts;
  Migration migration(options, plan, found, me, now, interrupts);
  if (!migration.MakeReport() || !migration.Lock() || !migration.Check(parse_problems) || !migration.BackUp())
    return migration.ExitCode(1);
  migration.RunSteps();
  return migration.Report();
}

}  // namespace qlxmigrate
