/*
 * Checks a migration plan against the disk before it is run, and sorts what it finds into
 * problems, notes and facts. CheckPlan finds the installation that the plan points to, then its
 * system folder, configuration and base folders, and then takes each step's program, arguments,
 * sources and targets. It does not stop at a problem, so one check tells them all. The drive
 * letters come last, because they are gathered from the installation and from the checked steps.
 * Nothing here changes a file.
 */
#include "tools/qlxmigrate/check.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "common/installation.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "filelists/file_list.h"
#include "menus/menu.h"
#include "messages/message_base.h"
#include "platform/dir.h"
#include "platform/drives.h"
#include "platform/system.h"
#include "tools/records/kinds.h"
#include "users/userbase.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

bool IsExecutable(const fs::path& p) {
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  // Links are followed, and one execute bit of the three is enough; whether this user holds it is
  // not asked.
  return !ec && fs::is_regular_file(st) &&
         (st.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
             fs::perms::none;
}

std::string Both(const std::string& text, const std::string& posix) {
  // Gives "C:\QLX (/bbs/qlx)", or the text alone when there is no Linux path or it is the same.
  return posix.empty() || posix == text ? text : text + " (" + posix + ")";
}

std::string Records(const FileCount& c) {
  if (c.record_size == 0) return std::to_string(c.bytes) + " bytes";
  return std::to_string(c.records) + (c.records == 1 ? " record" : " records");
}

// Gathers each drive letter that the plan, the base folders or the targets use, then checks its
// variable once. result.steps must be complete by then, or the letters that only targets use would
// be missed.
void CheckDrives(const Plan& plan, const CheckResult& result, std::vector<std::string>& problems) {
  std::set<char> used;
  auto note = [&](const std::string& text) {
    if (char l = dos::DriveLetter(text)) used.insert(l);
  };
  note(plan.Value("QLX"));
  for (const Step& s : plan.steps)
    for (size_t i = 1; i < s.words.size(); ++i) note(s.words[i]);
  // The configuration may name drives that the plan itself does not mention.
  for (const Directory& d : result.installation.bases) note(d.text);
  for (const CheckedStep& s : result.steps)
    for (const Target& t : s.files.targets) note(t.text);
  for (char l : used) {
    std::string name = dos::DriveVariable(l);
    std::string root = plan.Value(name);
    std::error_code ec;
    if (root.empty())
      problems.push_back(std::string("drive ") + l + ": is used but not mapped: set " + name +
                         " in the plan");
    else if (!fs::is_directory(root, ec)) problems.push_back(name + "=" + root + ": no such folder");
  }
}

// The node a converter would run as: the rest of the argument that holds
// the switch is the node's number.
void CheckNodeSwitch(const Step& step, const std::string& at, const std::string& task,
                     std::vector<std::string>& problems) {
  const std::optional<NodeSwitch> found = NodeSwitchIn(step.words);
  if (!found) return;
  const std::string& word = step.words[found->word];
  const size_t length = qlx::kNodeSwitch.size();
  // What follows the switch inside the same word is read as the node number, even when the word
  // was meant as a path.
  const int node = qlx::NodeNumberFrom(word.substr(found->at + length));
  problems.push_back(
      at + "the argument " + Quoted(word) + " holds \"" + word.substr(found->at, length) + "\", which " +
      step.program() + " takes as its node switch: it would run as node " + std::to_string(node) +
      (task.empty() ? "" : " whatever TASK=" + task + " says") +
      "; rename that folder, or map it under another drive letter (QLX_DRIVE_<L>) and name it there");
}

// Empty until SetStartedAs is given a name with a slash; FindProgram then skips this place.
fs::path g_started_as;

}  // namespace

void SetStartedAs(const std::string& argv0) {
  std::error_code ec;
  // A name without a slash was found through PATH and tells no folder. The path is made absolute
  // now, so this must run before the current folder changes.
  if (argv0.find('/') != std::string::npos) g_started_as = fs::absolute(argv0, ec);
}

// Looks beside the program as it was started, then beside the real file of the running program,
// then along PATH, and returns the first hit, or an empty string. The first two places differ when
// the program was started through a link.
std::string FindProgram(const std::string& name) {
  std::error_code ec;
  if (!g_started_as.empty() && IsExecutable(g_started_as.parent_path() / name))
    return (g_started_as.parent_path() / name).string();
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && IsExecutable(self.parent_path() / name)) return (self.parent_path() / name).string();
  std::string path = dos::GetEnv("PATH");
  size_t start = 0;
  // The test lets start equal the size so that an empty last entry counts: in "/bin:" the second
  // entry begins at 5, the length of the string.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    fs::path dir = path.substr(start, end - start);
    // An empty PATH entry stands for the current folder.
    if (dir.empty()) dir = ".";
    if (IsExecutable(dir / name)) return fs::absolute(dir / name, ec).string();
    start = end + 1;
  }
  return {};
}

// A path that is empty or leads to no regular file comes back with exists unset. Otherwise the
// bytes are counted, and the records too where the name tells a kind with a fixed record size.
FileCount CountFile(const std::string& posix) {
  FileCount c;
  std::error_code ec;
  if (posix.empty() || !fs::is_regular_file(posix, ec)) return c;
  c.exists = true;
  c.bytes = fs::file_size(posix, ec);
  using qlx::records::Kind;
  const std::string name = qlx::records::UpperName(fs::path(posix).filename().string());
  // A name of no known kind is treated as kConfig, which has no case here and so is counted in
  // bytes.
  switch (qlx::records::KindFromName(posix).value_or(Kind::kConfig)) {
    case Kind::kUsers:
      c.record_size = sizeof(qlx::UserRecord);
      break;
    case Kind::kUsersExt:
      c.record_size = sizeof(qlx::UserExtRecord);
      break;
    case Kind::kFilePaths:
      c.record_size = sizeof(qlx::FilePathRecord);
      break;
    case Kind::kFileAreas:
      c.record_size = sizeof(qlx::FileAreaRecord);
      break;
    case Kind::kFileList:
      c.record_size = sizeof(qlx::FileListRecord);
      break;
    case Kind::kMessageAreas:
      c.record_size = sizeof(qlx::MessageAreaRecord);
      break;
    case Kind::kMessageArea:  // the headers; the texts are counted in bytes
      if (qlx::records::AreaDigits(name, "MSGH")) c.record_size = sizeof(qlx::MessageHeaderRecord);
      break;
    case Kind::kMenu:
      c.record_size = sizeof(qlx::MenuRecord);
      break;
    default:
      break;  // LASTCOMB.BBS and the rest, in bytes
  }
  // Whole records only: 250 bytes at 100 a record are 2.
  if (c.record_size) c.records = c.bytes / c.record_size;
  return c;
}

CheckResult CheckPlan(const Plan& plan, std::vector<std::string> parse_problems, bool allow_append,
                      const std::string& to_restore) {
  CheckResult r;
  // The problems met while the plan was read come first in the list.
  r.problems = std::move(parse_problems);
  r.installation = FindInstallation(PlaceOf(plan));
  const InstallationState& inst = r.installation;
  if (plan.steps.empty()) r.problems.push_back("the plan has no step to run");

  const Directory& sys = inst.system;
  if (plan.Value("QLX").empty())
    r.problems.push_back("QLX is not set in the plan: set it to the Quilex system folder");
  if (!sys.exists) {
    r.problems.push_back("the system folder " + Both(sys.text, sys.posix) + " does not exist");
  } else if (!sys.writable) {
    r.problems.push_back("the system folder " + Both(sys.text, sys.posix) + " is not writable");
  }
  const std::string& config = inst.found.config_file;
  const std::string node = std::to_string(inst.found.node);
  std::error_code config_ec;
  if (!inst.config_read) {
    // Tells a configuration that is there but could not be read, which has an error text of its
    // own, from one that was not found.
    const bool there = !inst.found.config_posix.empty() && fs::exists(inst.found.config_posix, config_ec);
    r.problems.push_back("the configuration " + Both(config, inst.found.config_posix) + ": " +
                         (there ? inst.config_error : std::string("not found")));
  } else {
    r.facts.push_back("node " + node + " (TASK=" + plan.Value("TASK") + ") reads the configuration " +
                      Both(config, inst.found.config_posix));
    // The configuration was looked up as the converters do it; a path that does not begin with the
    // system folder's was found elsewhere, and the run would follow the wrong settings.
    if (!config.starts_with(inst.found.system_path))
      r.problems.push_back("the converters would read " + Both(config, inst.found.config_posix) +
                           " in the current folder before the system folder's: run from another folder");
  }
  // These names come back in upper case behind the system path, so they compare as text with the
  // one in use.
  for (const std::string& other : NodeConfigurations(inst))
    if (other != config) r.facts.push_back("another node's configuration, not read by this plan: " + other);
  // Each base folder gives one line: the first condition that fails, or a fact when it exists and
  // is writable.
  for (const Directory& d : inst.bases) {
    std::string where = d.field + " " + Both(d.text, d.posix);
    if (d.text.empty()) r.problems.push_back(d.field + " is empty in the configuration");
    else if (!d.exists) r.problems.push_back(where + " does not exist");
    else if (!d.writable) r.problems.push_back(where + " is not writable");
    else r.facts.push_back(where + ": exists, writable");
  }

  std::set<std::string> extended_before;  // a file two steps extend is counted once
  for (const Step& step : plan.steps) {
    CheckedStep c;
    // Points into plan.steps, so the plan must outlive the result and its steps must not move.
    c.step = &step;
    c.files = FilesOf(step, inst);
    const std::string at = "line " + std::to_string(step.line) + ", " + step.program() + ": ";
    c.executable = FindProgram(step.program());
    if (c.executable.empty())
      r.problems.push_back(at + "the program " + step.program() +
                           " is installed neither beside qlxmigrate nor on PATH");
    for (const std::string& p : c.files.problems) r.problems.push_back(at + p);
    CheckNodeSwitch(step, at, plan.Value("TASK"), r.problems);
    for (const Source& s : c.files.sources) {
      std::error_code ec;
      // An empty posix path is a source that did not resolve. It is never asked about on the disk
      // and is reported as not existing.
      fs::file_status st = s.posix.empty() ? fs::file_status() : fs::status(s.posix, ec);
      if (s.posix.empty() || !fs::exists(st))
        r.problems.push_back(at + "the source " + Both(s.text, s.posix) + " does not exist");
      else if (s.folder && !fs::is_directory(st))
        r.problems.push_back(at + "the source " + Both(s.text, s.posix) + " is not a folder");
      else if (!s.folder && !fs::is_regular_file(st))
        r.problems.push_back(at + "the source " + Both(s.text, s.posix) + " is not a regular file");
    }
    // Not a problem, since the converter goes on without such an area. The step keeps the bare
    // text, while the note in the result also says which line and program it concerns.
    for (const qlx::AreaNote& a : MissingAreas(step, inst)) {
      std::string note = "area " + std::to_string(a.area) + " has no folder: " + a.text;
      r.notes.push_back(at + note + ": " + step.program() + " passes it over");
      c.missing_areas.push_back(std::move(note));
    }
    for (const Target& t : c.files.targets) {
      FileCount count = CountFile(t.posix);
      if (!count.exists) continue;
      // A file to be replaced is only told with what it holds now, since running the step twice
      // does not add to it.
      if (t.use == qlx::TargetUse::kReplaced) {
        r.facts.push_back(at + "replaces " + t.posix + " (" + Records(count) + ")");
      } else if (count.bytes > 0 && extended_before.insert(t.posix).second) {
        // Reached only for a target that holds something and that no earlier step has named. If
        // steps 1 and 2 both extend a file, only step 1 reports it, because the insert fails the
        // second time.
        std::string what = at + "extends " + t.posix + ", which already holds " + Records(count);
        // What the file holds is a fact when appending was allowed, and otherwise a problem. With
        // an earlier run to restore, the text names that way out as well.
        if (allow_append) r.facts.push_back(what);
        else if (to_restore.empty())
          r.problems.push_back(what + ": a second run adds them again (--allow-append to extend it)");
        else
          r.problems.push_back(
              what + ": a second run adds them again: undo the earlier run with qlxmigrate restore " +
              to_restore + ", or extend it with --allow-append");
      }
    }
    r.steps.push_back(std::move(c));
  }
  // Must follow the loop, which fills r.steps with the targets whose drives are checked.
  CheckDrives(plan, r, r.problems);
  return r;
}

// Lists the configurations of all nodes in the system folder, the one in use included; the caller
// leaves that one out. A system folder that does not exist gives an empty list.
std::vector<std::string> NodeConfigurations(const InstallationState& installation) {
  std::vector<std::string> names;
  const Directory& sys = installation.system;
  std::error_code ec;
  if (!sys.exists) return names;
  for (fs::directory_iterator it(sys.posix, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string upper = qlx::records::UpperName(name);
    if (!qlx::NodeOfConfigName(upper)) continue;
    // Joined without a separator, so system_path must bring its own at the end.
    names.push_back(installation.found.system_path + upper);
  }
  // Directory order differs from one file system to another; sorting gives the same report each
  // time.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qlxmigrate
