#include "tools/qlxmigrate/run.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/console.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tools/qlxmigrate/check.h"
#include "tools/qlxmigrate/report.h"
#include "tools/qlxmigrate/snapshot.h"
#include "tools/qlxmigrate/summary_line.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The console while a step runs: a bar on a terminal, plain lines elsewhere.

class Progress {
 public:
  Progress(bool terminal, size_t number, size_t total, const std::string& command, uint64_t expected,
           const std::string& stdout_path)
      : terminal_(terminal),
        expected_(expected),
        stdout_path_(stdout_path),
        start_(std::chrono::steady_clock::now()) {
    std::cout << "step " << number << "/" << total << ": " << command << std::endl;
  }
  void Poll() {
    if (!terminal_) return;
    CountNewLines();
    double seconds = Seconds();
    std::ostringstream bar;
    bar << "\r  [";
    constexpr int kWidth = 30;
    if (expected_ > 0) {
      uint64_t done = std::min(lines_, expected_);
      int filled = static_cast<int>(done * kWidth / expected_);
      bar << std::string(static_cast<size_t>(filled), '#')
          << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << std::setw(3)
          << done * 100 / expected_ << "%  " << lines_ << "/" << expected_;
    } else {
      int at = static_cast<int>(seconds * 10) % kWidth;
      bar << std::string(static_cast<size_t>(at), '.') << '#'
          << std::string(static_cast<size_t>(kWidth - at - 1), '.') << "] " << lines_ << " lines";
    }
    bar << std::fixed << std::setprecision(1) << "  " << seconds << " s\033[K";
    std::cout << bar.str() << std::flush;
    drawn_ = true;
  }
  void Done(const std::string& line) {
    if (drawn_) std::cout << "\r\033[K";
    std::cout << "  " << line << std::endl;
  }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  void CountNewLines() {
    if (!in_.is_open()) in_.open(stdout_path_, std::ios::binary);
    in_.clear();
    char buffer[4096];
    while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0)
      lines_ += static_cast<uint64_t>(std::count(buffer, buffer + in_.gcount(), '\n'));
  }
  bool terminal_;
  uint64_t expected_;
  std::string stdout_path_;
  std::chrono::steady_clock::time_point start_;
  std::ifstream in_;
  uint64_t lines_ = 0;
  bool drawn_ = false;
};

// The console lines a converter prints per item, where it prints one each.
uint64_t ExpectedLines(const qlx::Converter* converter, const qlx::SourceCount& c) {
  return converter != nullptr && converter->line_per_item ? c.read - c.PassedOverTotal() : 0;
}

// What qlxmigrate counted of a step's sources, in the words of the
// converter's own summary.
Json CountedJson(const qlx::Converter* converter, const qlx::SourceCount& c) {
  if (converter == nullptr) return Json::object();
  const qlx::ClauseShape& clause = converter->clauses.front();
  Json passed = Json::object();
  for (size_t i = 0; i < clause.reasons.size() && i < c.passed_over.size(); ++i)
    passed[std::string(clause.reasons[i])] = c.passed_over[i];
  return {{"unit", std::string(clause.read_noun)}, {"read", c.read}, {"passed_over", passed}};
}

// ---------------------------------------------------------------------------
// What a step (and the qlxcheck behind them) sees of the environment: the
// plan's QLX, TASK and drives and, of this process's, only what the
// converters' local time needs (TZ). Nothing else of the caller's reaches a
// converter: LD_PRELOAD, PATH and the like would change what it runs.

constexpr const char* kCallersKept[] = {"TZ"};

void SetChildEnvironment(const Plan& plan, dos::ChildProgram& p) {
  p.unset.clear();
  for (const std::string& entry : dos::Environment()) p.unset.push_back(entry.substr(0, entry.find('=')));
  p.set.clear();
  for (const auto& [name, value] : plan.environment)
    if (!value.empty() && VariableProblem(name).empty()) p.set.emplace_back(name, value);
  for (const char* name : kCallersKept)
    if (std::string value = dos::GetEnv(name); !value.empty()) p.set.emplace_back(name, value);
}

// ---------------------------------------------------------------------------
// After the steps: qlxcheck.

Json RunQlxcheck(const Plan& plan, const fs::path& report, int& exit_code) {
  Json result = Json::object();
  std::string exe = FindProgram("qlxcheck");
  exit_code = -1;
  if (exe.empty()) {
    result["run"] = false;
    result["error"] = "qlxcheck is installed neither beside qlxmigrate nor on PATH";
    return result;
  }
  dos::ChildProgram p;
  p.path = exe;
  p.args = {"--json", plan.Value("QLX")};
  SetChildEnvironment(plan, p);
  p.stdout_path = (report / "qlxcheck.json").string();
  p.stderr_path = (report / "qlxcheck.err.txt").string();
  dos::ChildResult r = dos::RunChild(p);
  result["run"] = r.started;
  PutName(result, "command", CommandLine({"qlxcheck", "--json", plan.Value("QLX")}));
  if (!r.started) {
    result["error"] = JsonText(r.error);
    return result;
  }
  exit_code = r.signal ? 128 + r.signal : r.exit_code;
  result["exit_code"] = exit_code;
  Json findings = Json::array();
  uint64_t errors = 0, warnings = 0;
  std::istringstream in(ReadText(p.stdout_path));
  for (std::string line; std::getline(in, line);) {
    // A finding that names a file by bytes that are no UTF-8 is read as
    // code page 437 rather than lost.
    Json f = Json::parse(JsonText(line), nullptr, false);
    if (f.is_discarded()) continue;
    (f.value("severity", "") == "error" ? errors : warnings) += 1;
    findings.push_back(std::move(f));
  }
  result["errors"] = errors;
  result["warnings"] = warnings;
  result["findings"] = std::move(findings);
  std::string err = ReadText(p.stderr_path);
  while (!err.empty() && err.back() == '\n') err.pop_back();
  result["stderr"] = JsonText(err);
  return result;
}
void PrintCheck(const CheckResult& c) {
  for (const std::string& f : c.facts) std::cout << "  " << f << "\n";
  for (const std::string& n : c.notes) std::cout << "  note: " << n << "\n";
  if (!c.problems.empty()) {
    std::cout << c.problems.size() << (c.problems.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& p : c.problems) std::cout << "  " << p << "\n";
  }
  std::cout << std::flush;
}

}  // namespace

// ---------------------------------------------------------------------------

int CheckCommand(const std::string& plan_path, bool allow_append) {
  Plan plan;
  std::vector<std::string> problems;
  std::string error;
  if (!LoadPlan(plan_path, plan, problems, error)) {
    std::cerr << "qlxmigrate: " << plan_path << ": " << error << "\n";
    return 2;
  }
  CheckResult c = CheckPlan(plan, problems, allow_append);
  std::cout << "qlxmigrate check " << plan_path << "\n";
  PrintCheck(c);
  std::cout << (c.problems.empty() ? "ready to run\n" : "not ready: nothing was changed\n");
  return c.problems.empty() ? 0 : 1;
}

namespace {

// One run of a checked plan, phase by phase.
class Migration {
 public:
  Migration(const RunOptions& options, const Plan& plan, const CheckResult& checked)
      : options_(options),
        plan_(plan),
        checked_(checked),
        folders_(QuilexFolders(checked.installation)),
        now_(dos::Now()) {}

  // The report folder, with the plan in it.
  bool MakeReport() {
    std::string error;
    if (!MakeReportFolder(options_.report_dir, now_, report_, error)) {
      std::cerr << "qlxmigrate: not run: the report folder " << error << "\n";
      return false;
    }
    std::error_code ec;
    fs::copy_file(options_.plan_path, report_ / "plan.txt", fs::copy_options::overwrite_existing, ec);
    std::cout << "qlxmigrate run " << options_.plan_path << ": report in " << report_.string() << std::endl;
    return true;
  }

  // Every file a step replaces or extends, copied before anything changes
  // and on disk with the manifest that names it.
  bool BackUp() {
    manifest_.open(report_ / kManifest, std::ios::binary | std::ios::trunc);
    manifest_ << "# qlxmigrate manifest: restore puts back every \"backup\" file from backup/\n"
                 "# and removes every \"created\" file (and \"created-folder\", when empty)\n";
    std::set<std::string> backed_up;
    std::error_code ec;
    std::string error;
    for (const CheckedStep& s : checked_.steps)
      for (const Target& t : s.files.targets) {
        if (t.posix.empty() || !fs::is_regular_file(t.posix, ec) || !backed_up.insert(t.posix).second)
          continue;
        if (!CopyWithTime(t.posix, BackupPath(report_, t.posix), error)) {
          std::cerr << "qlxmigrate: not run: the backup failed: " << error << "\n";
          return false;
        }
        manifest_ << "backup\t" << t.posix << "\n";
        backup_.push_back(t.posix);
      }
    manifest_.flush();
    std::vector<std::string> sync_errors;
    SyncAll({report_.string()}, sync_errors);
    if (!manifest_ || !sync_errors.empty()) {
      std::cerr << "qlxmigrate: not run: the backup is not on disk: "
                << (sync_errors.empty() ? "the manifest cannot be written" : sync_errors.front()) << "\n";
      return false;
    }
    std::cout << "backed up " << backup_.size() << " file" << (backup_.size() == 1 ? "" : "s") << " into "
              << (report_ / "backup").string() << std::endl;
    return true;
  }

  // The steps in order, up to the first that fails.
  void RunSteps() {
    start_ = TakeSnapshot(folders_, report_, &start_folders_);
    Snapshot before = start_;
    for (size_t i = 0; i < checked_.steps.size() && steps_ok_; ++i) before = RunStep(i, before);
    manifest_.close();
  }

  // qlxcheck, then report.txt and report.json; the exit code.
  int Report() {
    int check_exit = -1;
    Json check = RunQlxcheck(plan_, report_, check_exit);
    const bool check_ok = check_exit == 0;
    std::vector<std::string> next = NextSteps(plan_, checked_.installation, steps_);
    AddMissingAreas(next);
    std::string result;
    if (!steps_ok_) {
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
    std::error_code ec;
    Json r = Json::object();
    PutName(r, "plan", fs::absolute(options_.plan_path, ec).string());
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
    std::cout << "\n" << text.substr(text.find("\nqlxcheck: ") + 1);
    std::cout << "report: " << (report_ / "report.txt").string() << std::endl;
    if (!written) {
      std::cerr << "qlxmigrate: the report cannot be written into " << report_.string() << "\n";
      return 1;
    }
    return steps_ok_ && check_ok ? 0 : 1;
  }

 private:
  // The areas a step that ran passed over for want of their folders, which
  // no table written keeps (DEMPRIF writes no directory for them).
  void AddMissingAreas(std::vector<std::string>& next) const {
    for (size_t i = 0; i < steps_.size() && i < checked_.steps.size(); ++i)
      for (const std::string& area : checked_.steps[i].missing_areas) {
        const std::string said = area.substr(0, area.find(':'));
        if (std::any_of(next.begin(), next.end(), [&](const std::string& n) { return n.starts_with(said + ":"); }))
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
    RecordCreated(after, after_folders);

    Json s = {{"number", i + 1}, {"line", step.line}};
    PutName(s, "command", command);
    s["program"] = step.program();
    PutName(s, "executable", cs.executable);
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

  // What the run created so far goes into the manifest at once: a run that
  // is ended between two steps can still be undone.
  void RecordCreated(const Snapshot& after, const std::set<std::string>& after_folders) {
    for (const auto& [path, state] : after)
      if (!start_.count(path) && recorded_.insert(path).second) manifest_ << "created\t" << path << "\n";
    for (const std::string& d : after_folders)
      if (!start_folders_.count(d) && recorded_.insert(d).second)
        manifest_ << "created-folder\t" << d << "\n";
    manifest_.flush();
  }

  const RunOptions& options_;
  const Plan& plan_;
  const CheckResult& checked_;
  const std::vector<std::string> folders_;
  const dos::DateTime now_;
  // A bar is drawn with control codes: only where the terminal acts on them.
  const bool terminal_ = dos::TerminalTakesControlCodes();
  fs::path report_;
  std::ofstream manifest_;
  std::vector<std::string> backup_;
  Snapshot start_;
  std::set<std::string> start_folders_;
  std::set<std::string> recorded_;  // created files and folders in the manifest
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
  const CheckResult checked = CheckPlan(plan, parse_problems, options.allow_append);
  if (!checked.problems.empty()) {
    std::cout << "qlxmigrate run " << options.plan_path << "\n";
    PrintCheck(checked);
    std::cerr << "qlxmigrate: not run: the plan has " << checked.problems.size() << " problem"
              << (checked.problems.size() == 1 ? "" : "s") << "; nothing was changed\n";
    return 1;
  }
  Migration migration(options, plan, checked);
  if (!migration.MakeReport() || !migration.BackUp()) return 1;
  migration.RunSteps();
  return migration.Report();
}

}  // namespace qlxmigrate
