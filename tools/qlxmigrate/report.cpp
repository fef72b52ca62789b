/*
 * Collects what a migration run did as JSON values and renders the finished JSON as plain text.
 * ClauseJson, CountedJson and ChangedFiles build parts of a step's entry, NextSteps reads the
 * steps' file lists back to find work for the operator, and ReportText words the whole. The JSON
 * keys are the contract between them: a key renamed where it is written must be renamed in
 * WriteReportText and NextSteps too. Nothing is kept between calls, but ChangedFiles and NextSteps
 * also look at the disk, so their answers depend on when they are called.
 */
#include "tools/qlxmigrate/report.h"

#include <fstream>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

#include "common/diagnostics.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "platform/file.h"
#include "tools/qlxmigrate/check.h"
#include "tools/records/utf8.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// The size serves as a flag here: zero words n as bytes, anything else as records. WriteReportText
// passes 1 or 0, not a real record length.
std::string Amount(uint64_t n, size_t record_size) {
  if (record_size == 0) return std::to_string(n) + " bytes";
  return std::to_string(n) + (n == 1 ? " record" : " records");
}

// Expects a name already in upper case, since the comparison is exact. NextSteps uses it to keep
// these two files from being taken for category lists.
bool IsTableOrList(const std::string& upper) {
  return upper == qlx::kFilePathFileName || upper == qlx::kFileAreaFileName;
}

}  // namespace

std::string JsonText(std::string_view text) {
  if (qlx::records::IsUtf8(text)) return std::string(text);
  std::string utf8;
  // The bound is <= so that the empty piece after a final newline is visited too. For "a\n" the
  // pieces are "a" and "", with one newline between them, so line ends come out as they went in;
  // start then becomes size + 1 and ends the loop.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    utf8 += qlx::records::NameText(text.substr(start, end - start));
    if (end < text.size()) utf8 += '\n';
    start = end + 1;
  }
  return utf8;
}

void PutName(Json& j, const std::string& key, std::string_view name) {
  j[key] = JsonText(name);
  if (!qlx::records::IsUtf8(name)) j[key + "_hex"] = qlx::records::HexBytes(name);
}

void PutNames(Json& j, const std::string& key, const std::vector<std::string>& names) {
  // Both lists grow together, so index i means the same name in each. The hex list is dropped at
  // the end unless at least one name was transcoded.
  Json texts = Json::array(), hex = Json::array();
  bool transcoded = false;
  for (const std::string& name : names) {
    texts.push_back(JsonText(name));
    const bool utf8 = qlx::records::IsUtf8(name);
    hex.push_back(utf8 ? Json(nullptr) : Json(qlx::records::HexBytes(name)));
    transcoded = transcoded || !utf8;
  }
  j[key] = std::move(texts);
  if (transcoded) j[key + "_hex"] = std::move(hex);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The compact form has no blanks or colons, which lets MakeReportFolder use it in a folder name.
std::string Stamp(const dos::DateTime& t, bool readable) {
  std::string date = std::to_string(t.year) + (readable ? "-" : "") + TwoDigits(t.month) +
                     (readable ? "-" : "") + TwoDigits(t.day);
  std::string time = TwoDigits(t.hour) + (readable ? ":" : "") + TwoDigits(t.minute) + (readable ? ":" : "") +
                     TwoDigits(t.second);
  return date + (readable ? " " : "-") + time;
}

// made_folder is set before the later steps can fail, so it holds on a false return too and tells
// the caller whether a folder was left behind. The calls share ec, and each one overwrites it,
// hence the repeated !ec tests between them.
bool MakeReportFolder(const std::string& wanted, const dos::DateTime& now, fs::path& dir, bool& made_folder,
                      std::string& error) {
  std::error_code ec;
  made_folder = false;
  // Made, never found: a folder that another run made at the same moment
  // is not taken for ours. One asked for may be there already, empty; its
  // steps/ folder is then the one made.
  if (!wanted.empty()) {
    dir = fs::absolute(wanted, ec).lexically_normal();
    if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), ec);
    const bool made = fs::create_directory(dir, ec);
    made_folder = made;
    // create_directory returns false without an error when the folder exists already.
    // symlink_status does not follow links, so a link that leads to an empty folder is refused as
    // well.
    if (!ec && !made && (!fs::is_directory(fs::symlink_status(dir, ec)) || !fs::is_empty(dir, ec))) {
      error = dir.string() + " is not empty: give a new or empty folder";
      return false;
    }
    // The second !ec is evaluated after the call: false with no error means steps/ was there
    // already. The folder was new or empty a moment ago, so another run must have claimed it in
    // between.
    if (!ec && !fs::create_directory(dir / "steps", ec) && !ec) {
      error = dir.string() + " is in use by another run: give a new or empty folder";
      return false;
    }
  } else {
    const std::string base = "qlxmigrate-" + Stamp(now, false);
    dir = fs::absolute(base, ec).lexically_normal();
    // Goes on only while the name is taken by an existing folder; success and a real error both
    // end it. If qlxmigrate-20240501-120000 exists, the next tries end in -2, then -3. After the
    // loop, a clear ec therefore means that this call made dir.
    for (int n = 2; !ec && !fs::create_directory(dir, ec) && !ec; ++n)
      dir = fs::absolute(base + "-" + std::to_string(n), ec).lexically_normal();
    made_folder = !ec;
    if (!ec) fs::create_directory(dir / "steps", ec);
  }
  if (!ec) fs::create_directory(dir / "backup", ec);
  if (ec) error = dir.string() + ": " + ec.message();
  return !ec;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  // Inserting an empty or unopened file's buffer sets the fail bit of s, but str() still gives the
  // empty text.
  s << in.rdbuf();
  return s.str();
}

std::string ClauseText(const Clause& c) {
  return qlx::ClauseText(c.read, c.read_noun, c.written, c.written_noun, c.passed_over, c.reasons);
}

Json ClauseJson(const Clause& c) {
  Json j = {{"read", c.read},
            {"read_noun", JsonText(c.read_noun)},
            {"written", c.written},
            {"written_noun", JsonText(c.written_noun)},
            {"passed_over", c.passed_over}};
  // Starts as an object so that a clause without reasons gives {} and not null. The ordered JSON
  // type keeps the reasons in the clause's own order.
  Json reasons = Json::object();
  for (const auto& [k, n] : c.reasons) reasons[JsonText(k)] = n;
  j["reasons"] = reasons;
  return j;
}

// What qlxmigrate counted of a step's sources, in the words of the
// converter's own summary.
Json CountedJson(const qlx::Converter* converter, const qlx::SourceCount& c) {
  // Without a converter there are no words to count in, so the result is an empty object.
  // Otherwise the converter must have at least one clause; its first one supplies the unit and the
  // reasons.
  if (converter == nullptr) return Json::object();
  const qlx::ClauseShape& clause = converter->clauses.front();
  Json passed = Json::object();
  // Reasons and counts are paired by position, and the loop stops at the shorter of the two lists.
  for (size_t i = 0; i < clause.reasons.size() && i < c.passed_over.size(); ++i)
    passed[std::string(clause.reasons[i])] = c.passed_over[i];
  return {{"unit", std::string(clause.read_noun)}, {"read", c.read}, {"passed_over", passed}};
}

// Call it while the files are still as the step left them: `after` tells which files changed, but
// CountFile reads the present contents from disk. A later step's writes would be counted as this
// one's.
Json ChangedFiles(const Snapshot& before, const Snapshot& after, const StepFiles& files) {
  std::map<std::string, qlx::TargetUse> actions;
  for (const Target& t : files.targets)
    if (!t.posix.empty()) actions[t.posix] = t.use;
  Json list = Json::array();
  for (const auto& [path, state] : after) {
    auto old = before.find(path);
    if (old != before.end() && old->second == state) continue;
    FileCount now = CountFile(path);
    uint64_t then = 0;
    // The old contents are gone, so the old count comes from the snapshot's size and today's
    // record size, in whole records. With 100-byte records, 1000 bytes before and 1300 now give 10
    // before and 13 after; an extended file then has 3 written, a replaced one 13.
    if (old != before.end()) then = now.record_size ? old->second.size / now.record_size : old->second.size;
    uint64_t amount = now.record_size ? now.records : now.bytes;
    std::string change = "created";
    uint64_t written = amount;
    if (old != before.end()) {
      auto a = actions.find(path);
      bool extended = a != actions.end() && a->second == qlx::TargetUse::kExtended;
      change = extended ? "extended" : "replaced";
      // The counts are unsigned, so an extended file that shrank gets 0 instead of a wrapped, huge
      // number.
      if (extended) written = amount >= then ? amount - then : 0;
    }
    Json f = Json::object();
    PutName(f, "path", path);
    f["bytes"] = now.bytes;
    f["change"] = change;
    f["unit"] = now.record_size ? "records" : "bytes";
    f["before"] = then;
    f["after"] = amount;
    f["written"] = written;
    list.push_back(std::move(f));
  }
  for (const auto& [path, state] : before)
    if (!after.count(path)) {
      // A removed file has no counts. WriteReportText tests for "after" before it prints any.
      Json f = Json::object();
      PutName(f, "path", path);
      f["change"] = "removed";
      list.push_back(std::move(f));
    }
  return list;
}

std::vector<std::string> NextSteps(const Plan& plan, const InstallationState& inst, const Json& steps) {
  std::vector<std::string> next;
  // Lists of categories that are no area.
  std::set<std::string> seen;
  for (const Json& s : steps)
    for (const Json& f : s["files"]) {
      fs::path p = f.value("path", "");
      std::string upper = qlx::UpperText(p.filename().string());
      // The insert into `seen` comes last, so a removed entry does not use up its path, and a list
      // that several steps changed is named once. Both affixes are four characters and cannot
      // overlap, so the name has at least eight: FILE012.QLX gives substr(4, 3), "012".
      if (upper.starts_with("FILE") && upper.ends_with(".QLX") && !IsTableOrList(upper) &&
          f.value("change", "") != "removed" && seen.insert(p.string()).second)
        next.push_back("rename " + p.string() + ": the list of category " +
                       upper.substr(4, upper.size() - 8) +
                       ", which is no area; make it an area's list (AREAn/FILEnnn.BBS) or merge it by hand");
    }
  // Areas whose folder is not there.
  std::string table = PosixPath(inst.found.system_path + std::string(qlx::kFilePathFileName), inst);
  dos::RecordReader<qlx::FilePathRecord> paths;
  if (inst.config_read && !table.empty() && fs::exists(table) && paths.TryOpen(table) == 0) {
    qlx::FilePathRecord r;
    // The area number is the record's position counted from 1. Records with a blank path are
    // passed over but still counted, so the numbers after them stay right.
    for (uint64_t i = 0, n = paths.WholeRecords(); i < n; ++i) {
      paths.Read(r);
      std::string dir = qlx::TrimTrailing(r.DirectoryPath.str());
      if (dir.empty()) continue;
      Directory d = DescribeDirectory("area", dir, inst.found.drives);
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
    // Tells a disabled command from ordinary prose: the text must split into words, begin with a
    // converter's name and have at least one argument. The empty test must stand before words[0].
    if (SplitWords(l.substr(2), words, error) && !words.empty() && IsConverter(words[0]) && words.size() >= 2)
      next.push_back("not run, a comment in the plan (line " + std::to_string(i + 1) +
                     "): " + CommentText(l.substr(2)));
  }
  return next;
}

namespace {

// Writes into the caller's stream so that the lines already written survive when a missing or
// mistyped value throws.
void WriteReportText(const Json& r, std::ostringstream& t) {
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
    // A step that did not start is reported by its error alone; the fields read below are needed
    // only for one that did.
    if (!s.value("started", false)) {
      t << "  not started: " << s.value("error", "") << "\n";
      continue;
    }
    t << "  "
      << (s.contains("signal") ? s["ending"].get<std::string>() : "exit code " + s["exit_code"].dump())
      << ", " << std::fixed << std::setprecision(2) << s["seconds"].get<double>()
      << " s; console: " << s["stdout"].get<std::string>() << ", " << s["stderr"].get<std::string>() << "\n";
    for (const Json& e : s["stderr_lines"]) t << "  on stderr: " << e.get<std::string>() << "\n";
    if (s["converter_summary"].is_array()) {
      for (const Json& c : s["converter_summary"]) {
        // Undoes ClauseJson, so that report.txt words the count with the same formatter as the
        // converter's own summary line.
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
    // Summed first, because the bracketed part appears only when something was passed over. Counts
    // of 2 and 0 then give a total of 2 with both reasons listed, the zero included.
    uint64_t passed = 0;
    std::string reasons;
    for (const auto& [k, v] : src["passed_over"].items()) {
      passed += v.get<uint64_t>();
      reasons += (reasons.empty() ? "" : ", ") + k + ": " + std::to_string(v.get<uint64_t>());
    }
    if (passed) t << ", " << passed << " to be passed over (" << reasons << ")";
    t << "\n";
    for (const Json& f : s["files"]) {
      // setw lasts for one value, but left stays set on the stream until right takes it back.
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
      // The record may be absent or no number, and get would throw on the latter and cut the
      // report short.
      if (f.contains("record") && f["record"].is_number()) t << " record " << f["record"].get<uint64_t>();
      t << ": " << f.value("message", "") << "\n";
      if (const uint64_t more = f.value("more_like_it", uint64_t{0}); more > 0)
        t << "    and " << more << " more like it (qlxcheck.json)\n";
      if (const std::string next = f.value("next", ""); !next.empty()) t << "    next: " << next << "\n";
    }
  }
  t << "\nNext:\n";
  for (const Json& n : r["next"]) t << "  - " << n.get<std::string>() << "\n";
  if (r["next"].empty()) t << "  (nothing)\n";
  t << "\nResult: " << r["result"].get<std::string>() << "\n";
}

}  // namespace

std::string ReportText(const Json& r) {
  std::ostringstream t;
  try {
    WriteReportText(r, t);
  } catch (const nlohmann::json::exception& e) {
    // Only JSON errors are caught here; others go on to the caller.
    t << "\n(report.txt stops here, report.json holds the rest: " << e.what() << ")\n";
  }
  return t.str();
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the state is read, because buffered bytes may first fail to reach the disk at
  // this point, as when it is full. On false, the old contents may already be gone, since opening
  // truncates the file.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace qlxmigrate
