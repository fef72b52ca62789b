/*
 * Keeps the record of a run as one JSON file in the report folder and reads it back. SaveJournal
 * builds the whole document from the Journal and writes it anew each time; LoadJournal parses the
 * file and rebuilds the Journal from it. Writer and reader functions come in pairs that must agree
 * on every key. The readers report a bad value by throwing, which LoadJournal turns into false and
 * an error text.
 */
#include "tools/qlxmigrate/journal.h"

#include <stdexcept>
#include <system_error>

#include "platform/durable.h"
#include "platform/whole_file.h"
#include "tools/qlxmigrate/report.h"
#include "tools/records/utf8.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// Compared exactly on loading, so changing this text makes journals written with the former one
// unreadable.
constexpr const char* kFormat = "qlxmigrate journal 1";

// A name as PutName wrote it: its raw bytes where they had to be kept in
// hex. Throws, as nlohmann-json does, for a value of the wrong kind.
std::string GetName(const Json& j, const std::string& key) {
  // The hex form wins over the plain key when both are present, since only it is sure to give back
  // the exact bytes.
  if (j.contains(key + "_hex")) {
    std::optional<std::string> bytes = qlx::records::BytesOfHex(j.at(key + "_hex").get<std::string>());
    if (!bytes) throw std::invalid_argument(key + "_hex is no hex text");
    return *bytes;
  }
  return j.at(key).get<std::string>();
}

Json PathJson(const std::string& path) {
  Json j = Json::object();
  PutName(j, "path", path);
  return j;
}

Json ContentJson(const std::optional<Content>& c) {
  // JSON null stands for no content and is kept apart from a file of size 0, which has an object
  // of its own.
  if (!c) return nullptr;
  return {{"size", c->size}, {"mtime_ns", c->mtime_ns}, {"xxh3", c->xxh3}};
}

std::optional<Content> ContentFrom(const Json& j) {
  if (j.is_null()) return std::nullopt;
  Content c{j.at("size").get<uint64_t>(), j.at("mtime_ns").get<int64_t>(), j.at("xxh3").get<std::string>()};
  // The hash must be 16 hex digits, that is 8 bytes: "0123456789abcdef" passes, 15 digits fail on
  // the length and a "g" among 16 fails in BytesOfHex.
  if (c.xxh3.size() != 16 || !qlx::records::BytesOfHex(c.xxh3)) throw std::invalid_argument("a bad xxh3");
  return c;
}

// Whatever is not kEnded is written as "running", so a further state needs its own name both here
// and in StateFrom.
const char* StateName(StepState s) { return s == StepState::kEnded ? "ended" : "running"; }

StepState StateFrom(const std::string& name) {
  if (name == "ended") return StepState::kEnded;
  if (name == "running") return StepState::kRunning;
  throw std::invalid_argument("a step in the state \"" + name + "\"");
}

Json StepJson(const JournalStep& s) {
  Json j = {{"number", s.number}, {"program", s.program}};
  PutName(j, "command", s.command);
  j["state"] = StateName(s.state);
  if (s.state == StepState::kEnded) {
    j["exit_code"] = s.exit_code;
    j["signal"] = s.signal;
    j["passed_on"] = s.passed_on;
  }
  Json files = Json::array();
  for (const JournalFile& f : s.files) {
    Json e = PathJson(f.path);
    e["before"] = ContentJson(f.before);
    e["foreseen"] = f.foreseen;
    // The key itself carries meaning: no "after" says the later content is not known, a null
    // "after" says it is known that there was none. Writing null in both cases would lose the
    // difference.
    if (f.after_known) e["after"] = ContentJson(f.after);
    files.push_back(std::move(e));
  }
  j["files"] = std::move(files);
  Json folders = Json::array();
  for (const std::string& d : s.new_folders) folders.push_back(PathJson(d));
  j["new_folders"] = std::move(folders);
  return j;
}

JournalStep StepFrom(const Json& j) {
  JournalStep s;
  s.number = j.at("number").get<size_t>();
  s.program = j.at("program").get<std::string>();
  s.command = GetName(j, "command");
  s.state = StateFrom(j.at("state").get<std::string>());
  if (s.state == StepState::kEnded) {
    s.exit_code = j.at("exit_code").get<int>();
    s.signal = j.at("signal").get<int>();
    // A missing "passed_on" reads as 0, whereas an ended step without "exit_code" or "signal" is
    // refused.
    s.passed_on = j.value("passed_on", 0);
  }
  for (const Json& e : j.at("files")) {
    JournalFile f;
    f.path = GetName(e, "path");
    f.before = ContentFrom(e.at("before"));
    f.foreseen = e.at("foreseen").get<bool>();
    f.after_known = e.contains("after");
    if (f.after_known) f.after = ContentFrom(e.at("after"));
    s.files.push_back(std::move(f));
  }
  for (const Json& d : j.at("new_folders")) s.new_folders.push_back(GetName(d, "path"));
  return s;
}

Json JournalJson(const Journal& journal) {
  Json j = {{"journal", kFormat},
            {"pid", journal.pid},
            {"started", journal.started},
            {"started_ns", journal.started_ns}};
  PutName(j, "plan", journal.plan);
  PutName(j, "report_folder", journal.report_folder);
  Json inst = Json::object();
  PutName(inst, "system", journal.system);
  Json folders = Json::array();
  for (const std::string& f : journal.folders) folders.push_back(PathJson(f));
  inst["folders"] = std::move(folders);
  PutName(inst, "lock", journal.lock);
  j["installation"] = std::move(inst);
  Json times = Json::array();
  for (const auto& [path, ns] : journal.folder_times) {
    Json t = PathJson(path);
    t["mtime_ns"] = ns;
    times.push_back(std::move(t));
  }
  j["folder_times"] = std::move(times);
  j["state"] = journal.state;
  j["step_count"] = journal.step_count;
  j["result"] = JsonText(journal.result);
  Json steps = Json::array();
  for (const JournalStep& s : journal.steps) steps.push_back(StepJson(s));
  j["steps"] = std::move(steps);
  // An empty restore_state means no restore was begun; it becomes null, and the reader then leaves
  // the three restore fields at their defaults.
  if (journal.restore_state.empty()) {
    j["restore"] = nullptr;
  } else {
    j["restore"] = {
        {"state", journal.restore_state}, {"at", journal.restored_at}, {"pid", journal.restored_by}};
  }
  return j;
}

// Appends to the journal's lists and fills fields as it goes, so it needs a fresh Journal and
// leaves a half-filled one when it throws.
void JournalFrom(const Json& j, Journal& journal) {
  if (j.at("journal").get<std::string>() != kFormat)
    throw std::invalid_argument("not a journal of this qlxmigrate");
  journal.pid = j.at("pid").get<int>();
  journal.started = j.at("started").get<std::string>();
  journal.started_ns = j.at("started_ns").get<int64_t>();
  journal.plan = GetName(j, "plan");
  journal.report_folder = GetName(j, "report_folder");
  const Json& inst = j.at("installation");
  journal.system = GetName(inst, "system");
  for (const Json& f : inst.at("folders")) journal.folders.push_back(GetName(f, "path"));
  journal.lock = GetName(inst, "lock");
  for (const Json& t : j.at("folder_times"))
    journal.folder_times.emplace_back(GetName(t, "path"), t.at("mtime_ns").get<int64_t>());
  journal.state = j.at("state").get<std::string>();
  // A state not listed here makes the whole journal fail to load, so a new one must be added to
  // this test before runs write it.
  if (journal.state != kChecking && journal.state != kBackingUp && journal.state != kRunning &&
      journal.state != kFinished && journal.state != kFailed && journal.state != kInterrupted)
    throw std::invalid_argument("a run in the state \"" + journal.state + "\"");
  journal.step_count = j.at("step_count").get<size_t>();
  journal.result = j.at("result").get<std::string>();
  for (const Json& s : j.at("steps")) journal.steps.push_back(StepFrom(s));
  const Json& restore = j.at("restore");
  if (!restore.is_null()) {
    journal.restore_state = restore.at("state").get<std::string>();
    if (journal.restore_state != kRestoreStarted && journal.restore_state != kRestoreDone)
      throw std::invalid_argument("a restore in the state \"" + journal.restore_state + "\"");
    journal.restored_at = restore.at("at").get<std::string>();
    journal.restored_by = restore.at("pid").get<int>();
  }
}

}  // namespace

bool SaveJournal(const fs::path& report, const Journal& journal, std::string& error) {
  // The replace handler puts U+FFFD for invalid UTF-8 where dump would otherwise throw; names that
  // need their exact bytes go through PutName instead.
  const std::string text = JournalJson(journal).dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
  return dos::WriteFileAtomically((report / kManifest).string(), text, error);
}

bool LoadJournal(const fs::path& report, Journal& journal, std::string& error) {
  const std::string path = (report / kManifest).string();
  std::error_code ec;
  // symlink_status looks at the link itself, where status would follow it. With `ec` given, a
  // missing file doesn't throw here but goes on to the read.
  if (fs::is_symlink(fs::symlink_status(path, ec))) {
    error = path + ": is a symbolic link";
    return false;
  }
  std::string text;
  if (!dos::ReadWholeRegularFile(path, kMaxManifestBytes, text, error)) {
    error = path + ": " + error;
    return false;
  }
  // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = path + ": is no JSON";
    return false;
  }
  try {
    // Clears what the caller passed in, as JournalFrom appends. After a false from the catch
    // below, `journal` may hold part of the file and must not be used.
    journal = Journal();
    JournalFrom(j, journal);
  } catch (const std::exception& e) {
    error = path + ": no journal of a run: " + e.what();
    return false;
  }
  return true;
}

// Null before the first step is recorded. The pointer leads into `journal.steps`, so adding a step
// may invalidate it.
const JournalStep* LastStep(const Journal& journal) {
  return journal.steps.empty() ? nullptr : &journal.steps.back();
}

}  // namespace qlxmigrate
