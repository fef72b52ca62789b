#include "tools/qlxmigrate/run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tools/qlxmigrate/check.h"
#include "tools/qlxmigrate/summary_line.h"

namespace qlxmigrate {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// ---------------------------------------------------------------------------
// What the Quilex folders hold: every file with its size and time.

struct FileState {
  uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const FileState&) const = default;
};
using Snapshot = std::map<std::string, FileState>;

std::vector<std::string> QuilexFolders(const Installation& inst) {
  std::vector<std::string> folders;
  if (inst.system.exists) folders.push_back(inst.system.posix);
  for (const Directory& d : inst.bases)
    if (d.exists) folders.push_back(d.posix);
  return folders;
}

Snapshot TakeSnapshot(const std::vector<std::string>& folders, const fs::path& report_dir,
                      std::set<std::string>* subfolders = nullptr) {
  Snapshot snap;
  std::error_code ec;
  const std::string report = fs::weakly_canonical(report_dir, ec).string();
  for (const std::string& folder : folders) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      std::error_code e;
      std::string path = it->path().lexically_normal().string();
      if (subfolders && it->is_directory(e)) subfolders->insert(path);
      if (!it->is_regular_file(e)) continue;
      if (path.starts_with(report + "/")) continue;
      snap[path] = FileState{it->file_size(e), it->last_write_time(e)};
    }
  }
  return snap;
}

// ---------------------------------------------------------------------------
// The report folder and its manifest.

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Stamp(const dos::DateTime& t, bool readable) {
  std::string date = std::to_string(t.year) + (readable ? "-" : "") + TwoDigits(t.month) +
                     (readable ? "-" : "") + TwoDigits(t.day);
  std::string time = TwoDigits(t.hour) + (readable ? ":" : "") + TwoDigits(t.minute) + (readable ? ":" : "") +
                     TwoDigits(t.second);
  return date + (readable ? " " : "-") + time;
}

bool MakeReportFolder(const RunOptions& options, const dos::DateTime& now, fs::path& dir,
                      std::string& error) {
  std::error_code ec;
  if (!options.report_dir.empty()) {
    dir = fs::absolute(options.report_dir, ec);
    if (fs::exists(dir, ec) && !fs::is_empty(dir, ec)) {
      error = dir.string() + " is not empty: give a new or empty folder";
      return false;
    }
  } else {
    const std::string base = "qlxmigrate-" + Stamp(now, false);
    dir = fs::absolute(base, ec);
    for (int n = 2; fs::exists(dir, ec); ++n) dir = fs::absolute(base + "-" + std::to_string(n), ec);
  }
  fs::create_directories(dir / "steps", ec);
  if (!ec) fs::create_directories(dir / "backup", ec);
  if (ec) error = dir.string() + ": " + ec.message();
  return !ec;
}

fs::path BackupPath(const fs::path& report, const std::string& posix) {
  return report / "backup" / fs::path(posix).relative_path();
}

// Copies a file with its time; false with the reason.
bool CopyWithTime(const fs::path& from, const fs::path& to, std::string& error) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  if (!ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::last_write_time(to, fs::last_write_time(from, ec), ec);
  if (ec) error = from.string() + " to " + to.string() + ": " + ec.message();
  return !ec;
}

constexpr const char* kManifest = "manifest.txt";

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
uint64_t ExpectedLines(const std::string& program, const SourceCount& c) {
  uint64_t passed = 0;
  for (const auto& [reason, n] : c.passed_over) passed += n;
  if (program == "kolvaru" || program == "vambelu" || program == "torsema") return c.read - passed;
  return 0;
}

// ---------------------------------------------------------------------------
// One step's part of the report.

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Json ClauseJson(const Clause& c) {
  Json j = {{"read", c.read},
            {"read_noun", c.read_noun},
            {"written", c.written},
            {"written_noun", c.written_noun},
            {"passed_over", c.passed_over}};
  Json kinds = Json::object(), reasons = Json::object();
  for (const auto& [k, n] : c.written_kinds) kinds[k] = n;
  for (const auto& [k, n] : c.reasons) reasons[k] = n;
  j["written_kinds"] = kinds;
  j["reasons"] = reasons;
  return j;
}

std::string ClauseText(const Clause& c) {
  std::string s = std::to_string(c.read) + " " + c.read_noun + " read, " + std::to_string(c.written) + " " +
                  c.written_noun + " written, " + std::to_string(c.passed_over) + " passed over";
  std::string reasons;
  for (const auto& [k, n] : c.reasons)
    reasons += (reasons.empty() ? "" : ", ") + k + ": " + std::to_string(n);
  return reasons.empty() ? s : s + " (" + reasons + ")";
}

std::string Amount(uint64_t n, size_t record_size) {
  if (record_size == 0) return std::to_string(n) + " bytes";
  return std::to_string(n) + (n == 1 ? " record" : " records");
}

// The files a step changed: how many records each held before and after,
// and how many the step wrote into it.
Json ChangedFiles(const Snapshot& before, const Snapshot& after, const StepFiles& files) {
  std::map<std::string, Action> actions;
  for (const Target& t : files.targets)
    if (!t.posix.empty()) actions[t.posix] = t.action;
  Json list = Json::array();
  for (const auto& [path, state] : after) {
    auto old = before.find(path);
    if (old != before.end() && old->second == state) continue;
    FileCount now = CountFile(path);
    uint64_t then = 0;
    if (old != before.end()) then = now.record_size ? old->second.size / now.record_size : old->second.size;
    uint64_t amount = now.record_size ? now.records : now.bytes;
    std::string change = "created";
    uint64_t written = amount;
    if (old != before.end()) {
      auto a = actions.find(path);
      bool extended = a != actions.end() && a->second == Action::kExtend;
      change = extended ? "extended" : "replaced";
      if (extended) written = amount >= then ? amount - then : 0;
    }
    list.push_back({{"path", path},
                    {"bytes", now.bytes},
                    {"change", change},
                    {"unit", now.record_size ? "records" : "bytes"},
                    {"before", then},
                    {"after", amount},
                    {"written", written}});
  }
  for (const auto& [path, state] : before)
    if (!after.count(path)) list.push_back({{"path", path}, {"change", "removed"}});
  return list;
}

// ---------------------------------------------------------------------------
// After the steps: qlxcheck, and what the operator does next.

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
  EnvironmentChange env = StepEnvironment(plan);
  p.set = env.set;
  p.unset = env.unset;
  p.stdout_path = (report / "qlxcheck.json").string();
  p.stderr_path = (report / "qlxcheck.err.txt").string();
  dos::ChildResult r = dos::RunChild(p);
  result["run"] = r.started;
  result["command"] = CommandLine({"qlxcheck", "--json", plan.Value("QLX")});
  if (!r.started) {
    result["error"] = r.error;
    return result;
  }
  exit_code = r.signal ? 128 + r.signal : r.exit_code;
  result["exit_code"] = exit_code;
  Json findings = Json::array();
  uint64_t errors = 0, warnings = 0;
  std::istringstream in(ReadText(p.stdout_path));
  for (std::string line; std::getline(in, line);) {
    Json f = Json::parse(line, nullptr, false);
    if (f.is_discarded()) continue;
    (f.value("severity", "") == "error" ? errors : warnings) += 1;
    findings.push_back(std::move(f));
  }
  result["errors"] = errors;
  result["warnings"] = warnings;
  result["findings"] = std::move(findings);
  std::string err = ReadText(p.stderr_path);
  while (!err.empty() && err.back() == '\n') err.pop_back();
  result["stderr"] = err;
  return result;
}

bool IsTableOrList(const std::string& upper) {
  return upper == qlx::kFilePathFileName || upper == qlx::kFileAreaFileName;
}

std::vector<std::string> NextSteps(const Plan& plan, const Installation& inst, const Json& steps) {
  std::vector<std::string> next;
  // Lists of categories that are no area.
  std::set<std::string> seen;
  for (const Json& s : steps)
    for (const Json& f : s["files"]) {
      fs::path p = f.value("path", "");
      std::string upper = qlx::UpperText(p.filename().string());
      if (upper.starts_with("FILE") && upper.ends_with(".QLX") && !IsTableOrList(upper) &&
          f.value("change", "") != "removed" && seen.insert(p.string()).second)
        next.push_back("rename " + p.string() + ": the list of category " +
                       upper.substr(4, upper.size() - 8) +
                       ", which is no area; make it an area's list (AREAn/FILEnnn.BBS) or merge it by hand");
    }
  // Areas whose folder is not there.
  std::string table = PosixPath(qlx::SystemPath + std::string(qlx::kFilePathFileName));
  dos::RecordReader<qlx::FilePathRecord> paths;
  if (inst.config_read && !table.empty() && fs::exists(table) && paths.TryOpen(table) == 0) {
    qlx::FilePathRecord r;
    for (uint64_t i = 0, n = paths.WholeRecords(); i < n; ++i) {
      paths.Read(r);
      std::string dir = qlx::TrimTrailing(r.DirectoryPath.str());
      if (dir.empty()) continue;
      Directory d = DescribeDirectory("area", dir);
      if (!d.exists)
        next.push_back("area " + std::to_string(i + 1) + " has no folder: " + dir +
                       (d.posix.empty() ? " (not found)" : " (" + d.posix + ")") +
                       "; make it or mend the area's path");
    }
    paths.Close();
  }
  // Steps the plan leaves as comments.
  for (size_t i = 0; i < plan.lines.size(); ++i) {
    const std::string& l = plan.lines[i];
    if (!l.starts_with("# ")) continue;
    std::vector<std::string> words;
    std::string error;
    if (SplitWords(l.substr(2), words, error) && !words.empty() && IsConverter(words[0]) && words.size() >= 2)
      next.push_back("not run, a comment in the plan (line " + std::to_string(i + 1) + "): " + l.substr(2));
  }
  return next;
}

void SyncAll(const std::vector<std::string>& folders, std::vector<std::string>& errors) {
  for (const std::string& f : folders) {
    std::string error;
    if (!dos::SyncFileSystem(f, error)) errors.push_back("sync: " + error);
  }
}

// ---------------------------------------------------------------------------
// The report.

std::string ReportText(const Json& r) {
  std::ostringstream t;
  t << "qlxmigrate run of " << r["plan"].get<std::string>() << ", " << r["started"].get<std::string>()
    << "\n";
  t << "Report folder: " << r["report_folder"].get<std::string>() << "\n";
  t << "Environment:";
  for (const auto& [k, v] : r["environment"].items()) t << " " << k << "=" << v.get<std::string>();
  t << "\n";
  t << "Backed up: " << r["backup"].size() << " file" << (r["backup"].size() == 1 ? "" : "s")
    << " into backup/ (qlxmigrate restore " << r["report_folder"].get<std::string>() << " puts them back)\n";
  for (const Json& b : r["backup"]) t << "  " << b.get<std::string>() << "\n";
  for (const Json& s : r["steps"]) {
    t << "\nStep " << s["number"].get<int>() << "/" << r["step_count"].get<int>() << " (plan line "
      << s["line"].get<int>() << "): " << s["command"].get<std::string>() << "\n";
    if (!s.value("started", false)) {
      t << "  not started: " << s.value("error", "") << "\n";
      continue;
    }
    t << "  exit code " << s["exit_code"].get<int>() << ", " << std::fixed << std::setprecision(2)
      << s["seconds"].get<double>() << " s; console: " << s["stdout"].get<std::string>() << ", "
      << s["stderr"].get<std::string>() << "\n";
    for (const Json& e : s["stderr_lines"]) t << "  on stderr: " << e.get<std::string>() << "\n";
    if (s["converter_summary"].is_array()) {
      for (const Json& c : s["converter_summary"]) {
        Clause clause;
        clause.read = c["read"];
        clause.read_noun = c["read_noun"];
        clause.written = c["written"];
        clause.written_noun = c["written_noun"];
        clause.passed_over = c["passed_over"];
        for (const auto& [k, v] : c["reasons"].items()) clause.reasons.emplace_back(k, v.get<uint64_t>());
        t << "  converter's count: " << ClauseText(clause) << "\n";
      }
    }
    const Json& src = s["sources_counted"];
    t << "  read, by qlxmigrate's count: " << src["read"].get<uint64_t>() << " "
      << src["unit"].get<std::string>();
    uint64_t passed = 0;
    std::string reasons;
    for (const auto& [k, v] : src["passed_over"].items()) {
      passed += v.get<uint64_t>();
      reasons += (reasons.empty() ? "" : ", ") + k + ": " + std::to_string(v.get<uint64_t>());
    }
    if (passed) t << ", " << passed << " to be passed over (" << reasons << ")";
    t << "\n";
    for (const Json& f : s["files"]) {
      t << "  " << std::left << std::setw(9) << f["change"].get<std::string>() << std::right << " "
        << f["path"].get<std::string>();
      if (f.contains("after")) {
        size_t rs = f["unit"] == "records" ? 1 : 0;
        t << ": " << Amount(f["written"], rs) << " written, " << Amount(f["after"], rs) << " now";
      }
      t << "\n";
    }
    if (s["files"].empty()) t << "  (no file changed)\n";
  }
  const Json& q = r["qlxcheck"];
  t << "\nqlxcheck: ";
  if (!q.value("run", false)) {
    t << "not run: " << q.value("error", "") << "\n";
  } else {
    t << q["errors"].get<uint64_t>() << " errors, " << q["warnings"].get<uint64_t>()
      << " warnings (exit code " << q["exit_code"].get<int>() << "; qlxcheck.json)\n";
    for (const Json& f : q["findings"]) {
      t << "  " << f.value("severity", "") << " " << f.value("file", "");
      if (f.contains("record") && f["record"].is_number()) t << " record " << f["record"].get<uint64_t>();
      t << ": " << f.value("message", "") << "\n";
    }
  }
  t << "\nNext:\n";
  for (const Json& n : r["next"]) t << "  - " << n.get<std::string>() << "\n";
  if (r["next"].empty()) t << "  (nothing)\n";
  t << "\nResult: " << r["result"].get<std::string>() << "\n";
  return t.str();
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

void PrintCheck(const CheckResult& c) {
  for (const std::string& f : c.facts) std::cout << "  " << f << "\n";
  if (!c.problems.empty()) {
    std::cout << c.problems.size() << (c.problems.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& p : c.problems) std::cout << "  " << p << "\n";
  }
  std::cout << std::flush;
}

}  // namespace

// ---------------------------------------------------------------------------

static bool LoadPlan(const std::string& path, Plan& plan, std::vector<std::string>& problems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  plan = ParsePlan(in, problems);
  return true;
}

int CheckCommand(const std::string& plan_path, bool allow_append) {
  Plan plan;
  std::vector<std::string> problems;
  if (!LoadPlan(plan_path, plan, problems)) {
    std::cerr << "qlxmigrate: " << plan_path << ": cannot be read\n";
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
    if (!MakeReportFolder(options_, now_, report_, error)) {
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
    std::string result;
    if (!steps_ok_) {
      const Json& last = steps_.back();
      result = "FAILED: step " + std::to_string(last["number"].get<size_t>()) + " (" +
               last["program"].get<std::string>() + ") " +
               (last.value("started", false) ? "ended with " + std::to_string(last["exit_code"].get<int>())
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
    Json environment = Json::object();
    for (const auto& [n, v] : plan_.environment) environment[n] = v;
    std::error_code ec;
    Json r = {{"plan", fs::absolute(options_.plan_path, ec).string()},
              {"started", Stamp(now_, true)},
              {"report_folder", report_.string()},
              {"environment", environment},
              {"column", options_.column},
              {"allow_append", options_.allow_append},
              {"backup", backup_},
              {"step_count", checked_.steps.size()},
              {"steps", steps_},
              {"qlxcheck", check},
              {"next", next},
              {"result", result},
              {"ok", steps_ok_ && check_ok}};
    const std::string text = ReportText(r);
    bool written =
        WriteFile(report_ / "report.json", r.dump(2) + "\n") && WriteFile(report_ / "report.txt", text);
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
  // Runs step i; what the Quilex folders hold after it.
  Snapshot RunStep(size_t i, const Snapshot& before) {
    const CheckedStep& cs = checked_.steps[i];
    const Step& step = *cs.step;
    const std::string command = CommandLine(step.words);
    const std::string stem = TwoDigits(static_cast<int>(i + 1)) + "-" + step.program();
    const EnvironmentChange env = StepEnvironment(plan_);
    dos::ChildProgram p;
    p.path = cs.executable;
    p.args.assign(step.words.begin() + 1, step.words.end());
    p.set = env.set;
    p.unset = env.unset;
    if (step.program() == "demprif") p.stdin_text = std::to_string(options_.column) + "\n";
    p.stdout_path = (report_ / "steps" / (stem + ".out.txt")).string();
    p.stderr_path = (report_ / "steps" / (stem + ".err.txt")).string();
    const SourceCount counted = CountSources(step, cs.files);
    Progress progress(terminal_, i + 1, checked_.steps.size(), command,
                      ExpectedLines(step.program(), counted), p.stdout_path);
    const dos::ChildResult r = dos::RunChild(p, [&] { progress.Poll(); });
    const double seconds = progress.Seconds();
    // What the step wrote is on disk before the report calls it done.
    std::vector<std::string> sync_errors;
    SyncAll(folders_, sync_errors);
    std::set<std::string> after_folders;
    Snapshot after = TakeSnapshot(folders_, report_, &after_folders);
    RecordCreated(after, after_folders);

    Json s = {{"number", i + 1},           {"line", step.line},           {"command", command},
              {"program", step.program()}, {"executable", cs.executable}, {"started", r.started}};
    std::string done;
    if (!r.started) {
      s["error"] = r.error;
      done = "not started: " + r.error;
      steps_ok_ = false;
    } else {
      done = DescribeEnd(step, r, seconds, sync_errors, ReadText(p.stderr_path), s);
    }
    s["stdout"] = "steps/" + stem + ".out.txt";
    s["stderr"] = "steps/" + stem + ".err.txt";
    Json passed = Json::object();
    for (const auto& [k, n] : counted.passed_over) passed[k] = n;
    s["sources_counted"] = {{"unit", counted.unit}, {"read", counted.read}, {"passed_over", passed}};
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
    s["seconds"] = seconds;
    Json errors = Json::array();
    for (const std::string& l : OtherLines(step.program(), err_text)) errors.push_back(l);
    for (const std::string& l : sync_errors) errors.push_back(l);
    s["stderr_lines"] = errors;
    auto summary = FindSummary(step.program(), err_text);
    Json clauses = nullptr;
    if (summary) {
      clauses = Json::array();
      for (const Clause& c : *summary) clauses.push_back(ClauseJson(c));
    }
    s["converter_summary"] = clauses;
    std::ostringstream line;
    line << step.program() << " ended with " << exit_code << " after " << std::fixed << std::setprecision(2)
         << seconds << " s";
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
  const bool terminal_ = dos::IsTerminal(1);
  fs::path report_;
  std::ofstream manifest_;
  Json backup_ = Json::array();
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
  if (!LoadPlan(options.plan_path, plan, parse_problems)) {
    std::cerr << "qlxmigrate: " << options.plan_path << ": cannot be read\n";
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
