/*
 * Writes the text of a migration plan from what lies in the given folders. MakePlan walks them
 * into a Tree, learns the drives from the DOS directories that configurations and area tables
 * name, finds the installation, and sorts the other files into Sources. The sections then add
 * their steps to one PlanText through a shared Planner. SystemFolder and Sources point into the
 * Tree's files, so the Tree must outlive them unchanged. The file areas must be written before the
 * file lists, which take their area numbers from that table.
 */
#include "tools/qlxmigrate/discover.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "common/config.h"
#include "common/installation.h"
#include "common/routines.h"
#include "filebases/converters.h"
#include "filebases/rbbs_sources.h"
#include "filebases/remote_access.h"
#include "filelists/converters.h"
#include "filelists/file_list.h"
#include "menus/converters.h"
#include "menus/menu.h"
#include "messages/converters.h"
#include "platform/file.h"
#include "platform/upcase.h"
#include "tools/qlxmigrate/board.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/steps.h"
#include "tools/records/installation.h"
#include "tools/records/kinds.h"
#include "users/converters.h"
#include "users/userbase.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The Quilex system folder and the configurations its nodes read.

struct SystemFolder {
  const Found* config = nullptr;           // its CONFIG.QLX, the first found
  std::vector<const Found*> other_qlx;     // other CONFIG.QLX, not used
  std::vector<const Found*> node_configs;  // CONFIG.<n> beside it
};

SystemFolder FindSystemFolder(const Tree& tree) {
  SystemFolder s;
  for (const Found& f : tree.files) {
    if (f.upper != "CONFIG.QLX") continue;
    if (s.config == nullptr) s.config = &f;
    else s.other_qlx.push_back(&f);
  }
  if (s.config == nullptr) return s;
  // A second pass, because a CONFIG.<n> may come before CONFIG.QLX in the tree and the folder is
  // known only once the first pass is over.
  for (const Found& f : tree.files)
    if (f.path.parent_path() == s.config->path.parent_path() && qlx::NodeOfConfigName(f.upper))
      s.node_configs.push_back(&f);
  return s;
}

// The directories of a configuration record, as DOS texts.
std::vector<std::string> ConfigDirectories(const qlx::ConfigRecord& c) {
  // The order is kept, as NoteOtherNodes compares two of these lists element by element.
  std::vector<std::string> dirs;
  for (qlx::BaseFolder& base : qlx::BaseFolders(c)) dirs.push_back(std::move(base.path));
  return dirs;
}

// ---------------------------------------------------------------------------
// The DOS directories the sources name, which tell where the drives lie.

std::vector<std::string> RaAreaDirectories(const fs::path& files_ra) {
  // One entry is added for each record handed over, even where its directory is empty:
  // WriteTableSteps takes entry i as area i + 1, so leaving one out would shift the areas after
  // it.
  std::vector<std::string> dirs;
  qlx::ForEachWholeRecord<qlx::RaFileAreaRecord>(files_ra.string(), qlx::kRaAreaCount,
                                                 [&](const qlx::RaFileAreaRecord& ra, uint64_t) {
                                                   dirs.push_back(qlx::ListedAreaDirectory(ra).directory);
                                                 });
  return dirs;
}

// The directories of LIDX.DEF's lines: the area of line n is area n,
// empty for a line that names none.
std::vector<std::string> LidxDirectories(const fs::path& lidx) {
  std::vector<std::string> dirs;
  dos::TextFile text;
  // A table that cannot be opened gives no directories, and so no area numbers.
  if (text.TryOpen(lidx.string()) != 0) return dirs;
  while (!text.AtEnd()) dirs.push_back(qlx::LidxDirectory(text.ReadLine(qlx::kLidxLineLength)));
  text.Close();
  return dirs;
}

// Brings a directory written in DOS form to the same key that FolderKey gives a found folder, so
// the two can be looked up in one map. The key is empty when no Linux path comes out of the text;
// WriteFileAreas removes that entry afterwards.
std::string DosFolderKey(const std::string& text, const dos::DriveMap& drives) {
  std::string posix = qlx::records::PosixPath(qlx::RemoveBackslash(text), drives);
  return posix.empty() ? std::string() : FolderKey(posix);
}

// ---------------------------------------------------------------------------
// The sources, sorted into the kinds the converters read.

bool IsMasterDirectory(std::string_view upper) {
  return upper.starts_with("MASTER") && upper.ends_with(".DIR");
}

bool IsStandardMenu(const Found& f) {
  // An empty file would pass the remainder test, so the size is tested for zero first.
  return f.size > 0 && f.size % sizeof(qlx::StandardMenuRecord) == 0 &&
         qlx::records::KindFromName(f.path.string()) == qlx::records::Kind::kStandardMenu;
}

// A file KOLVARU may read, and why it is taken for one.
struct UserFileCandidate {
  const Found* file;
  std::string why;
};

// The pointers lead into Tree::files and own nothing. A file goes into at most one of the lists
// filled by name, and a list keeps the order of the tree, which decides which of two sources of
// one base comes first in the plan.
struct Sources {
  std::vector<UserFileCandidate> rbbs_users;
  std::vector<const Found*> sf_users, files_ra, lidx, lidx_without_cat, masters, hudson, messages_ra, lists,
      sf_lists;
  // SortSources compares a folder only with the last one added, so a folder is entered once as
  // long as its menus are not parted by another folder's.
  std::vector<fs::path> menu_folders;
  std::vector<std::string> passed_over;  // what looked like a source and is none, with why
};

std::string RecordsText(uint64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// The files of the old board: none in the Quilex folders, each folder
// looked at once.
std::vector<const Found*> BoardFiles(const Tree& tree, const std::vector<std::string>& quilex) {
  std::map<fs::path, bool> in_quilex;
  std::vector<const Found*> files;
  for (const Found& f : tree.files) {
    // The first file of a folder enters it with false, and the next line sets the real answer.
    // Later files find the entry there, so Below is not asked again.
    auto [folder, first] = in_quilex.emplace(f.path.parent_path(), false);
    if (first) folder->second = Below(folder->first, quilex);
    if (!folder->second) files.push_back(&f);
  }
  return files;
}

// By its name first (USERS, USERS.*), by its content only where no file
// has such a name; a text is never one.
void SortUserFiles(const std::vector<const Found*>& files, Sources& s) {
  std::vector<UserFileCandidate> by_name, by_content;
  for (const Found* file : files) {
    const Found& f = *file;
    // Only a whole number of user records is considered, which rules most files out before any is
    // opened.
    if (f.size == 0 || f.size % sizeof(qlx::RbbsUserRecord) != 0) continue;
    const bool named = qlx::IsRbbsUserFileName(f.upper);
    // An unnamed file whose name belongs to another kind of record file is left alone, even if its
    // size happens to fit.
    if (!named && qlx::records::KindFromName(f.path.string())) continue;  // a file of another kind
    const qlx::RbbsUserFileLook look = qlx::LookAtRbbsUsers(f.path.string());
    const std::string counted =
        std::to_string(look.named) + " of its first " + RecordsText(look.records) + " hold user names";
    if (look.text) {
      if (named) s.passed_over.push_back(f.path.string() + ": named as an RBBS-PC user file, but it is text");
      continue;
    }
    // A file with the right name needs just one record that holds a user name; another file has to
    // pass LooksLikeUsers instead.
    if (named && look.named > 0) by_name.push_back({&f, "an RBBS-PC user file by its name; " + counted});
    else if (!named && look.LooksLikeUsers())
      by_content.push_back({&f, "an RBBS-PC user file by its content (its name is not USERS); " + counted});
  }
  s.rbbs_users = by_name.empty() ? by_content : by_name;
  if (!by_name.empty())
    for (const UserFileCandidate& c : by_content)
      s.passed_over.push_back(c.file->path.string() +
                              ": holds user names, but a file named USERS is taken first");
}

Sources SortSources(const Tree& tree, const std::vector<std::string>& quilex) {
  Sources s;
  const std::vector<const Found*> files = BoardFiles(tree, quilex);
  SortUserFiles(files, s);
  for (const Found* file : files) {
    const Found& f = *file;
    const fs::path folder = f.path.parent_path();
    const std::string& u = f.upper;
    // The first branch that matches takes the file. A MSGHDR.BBS without MSGTXT.BBS beside it
    // matches none and is left out, while a LIDX.DEF without DIR.CAT is kept apart, so that the
    // plan can say why it has no step.
    if (u == "SFUSERS.DAT") s.sf_users.push_back(&f);
    else if (u == "FILES.RA") s.files_ra.push_back(&f);
    else if (u == "LIDX.DEF") (Holds(tree, folder, "DIR.CAT") ? s.lidx : s.lidx_without_cat).push_back(&f);
    else if (IsMasterDirectory(u)) s.masters.push_back(&f);
    else if (u == "MSGHDR.BBS" && Holds(tree, folder, "MSGTXT.BBS")) s.hudson.push_back(&f);
    else if (u == "MESSAGES.RA") s.messages_ra.push_back(&f);
    else if (u == qlx::kTextListName) s.lists.push_back(&f);
    else if (u == "SFFILES.BBS") s.sf_lists.push_back(&f);
    else if (u.ends_with(".MNU") && IsStandardMenu(f) &&
             (s.menu_folders.empty() || s.menu_folders.back() != folder))
      s.menu_folders.push_back(folder);
  }
  return s;
}

// ---------------------------------------------------------------------------
// The plan's text.

struct PlannedStep {
  std::vector<std::string> comments;
  std::vector<std::string> words;
  bool active = true;
};

class PlanText {
 public:
  // Whatever a found name holds, a line of the plan stays one line.
  void Line(const std::string& s = "") { out_ += CommentText(s) + "\n"; }
  void Comment(const std::string& s) { Line("# " + s); }
  void Section(const std::string& title) {
    Line();
    // The dashes fill the title up to 66 characters: "Users" gets 61. The size is compared first
    // because the subtraction is unsigned and would wrap for a longer title.
    Comment("--- " + title + " " + std::string(title.size() < 66 ? 66 - title.size() : 0, '-'));
  }
  void Add(const PlannedStep& s) {
    Line();
    for (const std::string& c : s.comments) Comment(c);
    // A step that is not run keeps its full command line, so removing the "# " is enough to turn
    // it on.
    Line((s.active ? "" : "# ") + CommandLine(s.words));
  }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

// The one form of a step that is left as a comment: why, and what to do.
void NotRun(PlannedStep& s, std::initializer_list<std::string> why) {
  // May be called more than once for a step, for example for a node switch and then for a base
  // already written; the reasons are added one after the other. Lines after the first are indented
  // by nine blanks, the width of "Not run: ".
  s.active = false;
  bool first = true;
  for (const std::string& line : why) {
    s.comments.push_back((first ? "Not run: " : "         ") + line);
    first = false;
  }
}

std::string Count(uint64_t n, std::string_view noun) { return std::to_string(n) + " " + std::string(noun); }

// ", 6 passed over (blank at start: 2, characters other than letters: 4)",
// in the words of the converter's summary; nothing when none is.
std::string PassedOverText(const qlx::Converter& c, const qlx::SourceCount& counted) {
  if (counted.PassedOverTotal() == 0) return {};
  std::string reasons;
  // Reason i of the converter's first clause belongs to count i, so the two lists must stay in the
  // same order. The loop ends with the shorter one, and counts of zero are not named.
  const auto& names = c.clauses.front().reasons;
  for (size_t i = 0; i < names.size() && i < counted.passed_over.size(); ++i)
    if (counted.passed_over[i] > 0)
      reasons += (reasons.empty() ? "" : ", ") + std::string(names[i]) + ": " +
                 std::to_string(counted.passed_over[i]);
  return ", " + std::to_string(counted.PassedOverTotal()) + " passed over (" + reasons + ")";
}

// Everything a planner section needs: the board, the installation the
// plan's values find, and the plan being written.
struct Planner {
  // The members are references to locals of MakePlan, so a Planner must not outlive that call.
  // They also let const methods add to the plan and the notes.
  const Tree& tree;
  const Drives& drives;
  const InstallationState& installation;
  PlanText& plan;
  std::vector<std::string>& notes;

  std::string In(const fs::path& p) const { return Spelled(p, drives); }

  // Whether every word can stand in a plan; else false, with a note on
  // what was passed over.
  bool Plannable(const std::vector<std::string>& words, const fs::path& found) const {
    // Stops at the first word that cannot stand in a plan and itself writes both the note and the
    // comment in the plan; a caller that gets false only has to skip the step. An empty word means
    // that Spelled found no way to write the path.
    for (const std::string& w : words)
      if (w.empty() || HoldsControlCharacter(w)) {
        notes.push_back(found.string() + ": passed over: " +
                        (w.empty() ? "no DOS or Linux path can reach it (a ':' in a folder's name); map a "
                                     "drive letter to the folder below it"
                                   : "its path holds a control character (a line end, a tab); rename it") +
                        ", then plan again");
        plan.Comment("(passed over, see the notes: " + found.string() + ")");
        return false;
      }
    return true;
  }

  // The step of the words, described, where they can stand in a plan. Its
  // sources are counted unless `counted` already holds their count.
  std::optional<PlannedStep> Step(std::vector<std::string> words, const fs::path& found,
                                  std::optional<qlx::SourceCount> counted = std::nullopt) const {
    // With nullopt the reason is already in the notes, so callers add nothing of their own.
    if (!Plannable(words, found)) return std::nullopt;
    PlannedStep s;
    s.words = std::move(words);
    DescribeStep(s, std::move(counted));
    return s;
  }

  // What the step reads and writes, in the converter's own words.
  void DescribeStep(PlannedStep& s, std::optional<qlx::SourceCount> known) const {
    qlxmigrate::Step step;
    step.words = s.words;
    // The converter is used without a test for null, so the first word must be a program that
    // ConverterOf knows. A second word must be there too, as it is shown as the source when
    // FilesOf names none.
    const qlx::Converter* c = ConverterOf(step);
    StepFiles files = FilesOf(step, installation);
    // Counting reads the sources, so a count the caller already has is used instead of reading
    // them again.
    const qlx::SourceCount counted = known ? std::move(*known) : CountSources(step, installation);
    const std::string source = files.sources.empty() ? s.words[1] : files.sources.front().text;
    s.comments.push_back("reads    " + source + ": " + std::string(c->reads) + ", " +
                         Count(counted.read, c->clauses.front().read_noun) + PassedOverText(*c, counted));
    // Only the first problem is shown, in place of the targets.
    if (!files.problems.empty()) s.comments.push_back("writes   nothing yet: " + files.problems.front());
    else
      for (const std::string& w : TargetLines(files)) s.comments.push_back(w);
    if (c->asks_description_column)
      s.comments.push_back(
          "         (asks for the description column: qlxmigrate run --column, 14 when not given)");
    for (const qlx::AreaNote& a : MissingAreas(step, installation))
      s.comments.push_back("area " + std::to_string(a.area) + " has no folder: " + a.text +
                           "; it is passed over");
    if (const std::optional<NodeSwitch> found = NodeSwitchIn(s.words))
      NotRun(s,
             {"the argument " + Quoted(s.words[found->word]) + " holds -N, which " + s.words[0] + " takes as",
              "its node switch. Rename that folder, or map it under another drive letter."});
  }

  // "replaces USERS.BBS, USERSEXT.BBS in C:\QLX\USERS\": the targets by
  // folder, a long run of one folder's files counted.
  std::vector<std::string> TargetLines(const StepFiles& files) const {
    if (!installation.config_read) return {"writes   (not known: the configuration cannot be read)"};
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;  // "replaces C:\X\": names
    for (const Target& t : files.targets) {
      // For C:\QLX\USERS\USERS.BBS the cut is 13: the folder with its last backslash goes into the
      // key, USERS.BBS into the names. Without a backslash, npos + 1 wraps to 0, and the whole
      // text is the name.
      const size_t cut = t.text.find_last_of('\\') + 1;
      const std::string key =
          (t.use == qlx::TargetUse::kReplaced ? "replaces " : "extends  ") + t.text.substr(0, cut);
      // Only targets that follow one another are joined, which keeps the converter's order; a
      // folder that comes back later gets a line of its own.
      if (groups.empty() || groups.back().first != key) groups.push_back({key, {}});
      groups.back().second.push_back(t.text.substr(cut));
    }
    std::vector<std::string> lines;
    for (const auto& [key, names] : groups) {
      // Up to four names are written out. Six files become "6 files, " with the first name, then "
      // ... " and the last.
      std::string what =
          names.size() <= 4 ? names.front() : std::to_string(names.size()) + " files, " + names.front();
      for (size_t i = 1; i < names.size() && names.size() <= 4; ++i) what += ", " + names[i];
      if (names.size() > 4) what += " ... " + names.back();
      // Both words, "replaces " and "extends  ", are nine characters wide, so the key can be split
      // at 9. Another word for a use must have the same width.
      lines.push_back(key.substr(0, 9) + what + " in " + key.substr(9));
    }
    if (lines.empty()) lines.push_back("writes   nothing that it can be told of before it runs");
    return lines;
  }
};

// ---------------------------------------------------------------------------
// The sections, in the order a migration runs.

void WriteHeader(const std::vector<fs::path>& folders, PlanText& plan) {
  std::string named;
  for (const fs::path& f : folders) named += (named.empty() ? "" : " ") + f.string();
  plan.Comment("qlxmigrate plan for " + named);
  plan.Comment("Edit it as needed, then: qlxmigrate check PLAN; qlxmigrate run PLAN.");
  plan.Comment("QLX=, TASK= and QLX_DRIVE_<letter>= lines set the environment of every step");
  plan.Comment("(an empty value unsets it); every other line that is not a comment is a step,");
  plan.Comment("run in this order. A step behind \"# \" is not run.");
  plan.Line();
}

void WriteEnvironment(const SystemFolder& system, const std::string& qlx, int node, const Planner& p) {
  PlanText& plan = p.plan;
  const InstallationState& inst = p.installation;
  if (system.config != nullptr) {
    plan.Comment("The Quilex system folder, with its CONFIG.QLX (" + system.config->path.string() + ").");
  } else {
    plan.Comment("No CONFIG.QLX was found: fill in the Quilex system folder that holds it.");
  }
  for (const Found* f : system.other_qlx) plan.Comment("Another CONFIG.QLX, not used: " + f->path.string());
  plan.Line("QLX=" + qlx);
  plan.Comment("The node: TASK=n is node n, which reads the system folder's CONFIG.n where it exists,");
  plan.Comment("else CONFIG.QLX; an empty TASK is node 1 (CONFIG.1, else CONFIG.QLX).");
  for (const Found* f : system.node_configs)
    plan.Comment(f->path.filename().string() + " beside it: node " +
                 std::to_string(*qlx::NodeOfConfigName(f->upper)) + " reads that one instead of CONFIG.QLX.");
  if (system.config != nullptr) {
    if (inst.config_read)
      plan.Comment("This plan is node " + std::to_string(inst.found.node) + "'s: it reads " +
                   inst.found.config_file + ", and every target below is taken from it.");
    else
      plan.Comment("The configuration " + inst.found.config_file + " cannot be read: " + inst.config_error);
  }
  // Node 1 is written as an empty TASK, just as MakePlan hands it to FindInstallation. The two
  // must agree, or the targets described below would not be those of the plan's own environment.
  plan.Line(node == 1 ? "TASK=" : "TASK=" + std::to_string(node));
  for (const auto& [letter, root] : p.drives.map.Mapped()) {
    plan.Comment(std::string("Drive ") + letter + ": of the old board's DOS paths.");
    plan.Line(dos::DriveVariable(letter) + "=" + root);
  }
  // The example directory shows the operator which paths need the drive; the empty line after it
  // waits for the folder.
  for (const auto& [letter, example] : p.drives.unmapped) {
    plan.Comment(std::string("Drive ") + letter + ": (" + example +
                 " ...) was not found: fill in its folder.");
    plan.Line(dos::DriveVariable(letter) + "=");
  }
}

// Of two sources of one base the first is run, the second left as a
// comment: both would replace the same files.
struct OneBase {
  std::string first;  // the program of the step that writes it
  // The first call only records the program's name; each later call on the same object turns its
  // step into a comment. One object therefore has to be shared by just those steps that write the
  // same base.
  void Take(PlannedStep& s, const std::string& what) {
    if (first.empty()) {
      first = s.words.front();
      return;
    }
    NotRun(s, {"the " + first + " step above writes " + what + " already, and",
               "this one would replace it. Keep one of them."});
  }
};

void WriteUsers(const Sources& sources, const Planner& p) {
  p.plan.Section("Users");
  // Shared by both loops, so once a kolvaru step is there, a vambelu step is left as a comment.
  OneBase base;
  for (const UserFileCandidate& c : sources.rbbs_users)
    if (std::optional<PlannedStep> s = p.Step({"kolvaru", p.In(c.file->path)}, c.file->path)) {
      // Put in front, so that the reason for taking the file comes before what the step reads and
      // writes.
      s->comments.insert(s->comments.begin(), "Found as " + c.why + ".");
      base.Take(*s, "the user base");
      p.plan.Add(*s);
    }
  for (const Found* f : sources.sf_users)
    if (std::optional<PlannedStep> s = p.Step({"vambelu", p.In(f->path.parent_path())}, f->path)) {
      base.Take(*s, "the user base");
      p.plan.Add(*s);
    }
  if (sources.rbbs_users.empty() && sources.sf_users.empty()) p.plan.Comment("(no user file found)");
}

// What the file area table of the plan tells of the board's folders.
struct FileAreaTable {
  std::string name;                           // FILES.RA or LIDX.DEF, empty: none
  // Used only to tell the operator which area numbers are taken.
  int last_area = 0;                          // the highest area it names
  std::map<std::string, int> area_of_folder;  // FolderKey: area number (LIDX.DEF)
  std::set<std::string> listed_folders;       // folders whose FILES.BBS DEMPRIF lists
};

// The steps of one kind of file area table; the first one run is the
// table of the plan, whose areas' folders `take` is given, area by area.
template <class Take>
void WriteTableSteps(const std::vector<const Found*>& found, const char* program, const char* name,
                     std::vector<std::string> (*directories)(const fs::path&), Take take, OneBase& base,
                     FileAreaTable& table, const Planner& p) {
  for (const Found* f : found)
    if (std::optional<PlannedStep> s = p.Step({program, p.In(f->path.parent_path())}, f->path)) {
      // Must come before the test of s->active below, since it may turn the step into a comment,
      // whose table must not supply the area numbers.
      base.Take(*s, "FILEPATH.QLX and FILES.QLX");
      if (s->active && table.name.empty()) {
        table.name = name;
        const std::vector<std::string> dirs = directories(f->path);
        // Entry i is area i + 1, and empty entries still count. With the directories "C:\A", ""
        // and "C:\C", take gets areas 1 and 3, and last_area ends at 3.
        for (size_t i = 0; i < dirs.size(); ++i)
          if (!dirs[i].empty()) {
            table.last_area = static_cast<int>(i + 1);
            take(DosFolderKey(dirs[i], p.drives.map), static_cast<int>(i + 1));
          }
      }
      p.plan.Add(*s);
    }
}

FileAreaTable WriteFileAreas(const Sources& sources, const Planner& p) {
  p.plan.Section("File areas");
  OneBase base;
  FileAreaTable table;
  WriteTableSteps(
      sources.files_ra, "demprif", "FILES.RA", RaAreaDirectories,
      [&](const std::string& folder, int) { table.listed_folders.insert(folder); }, base, table, p);
  WriteTableSteps(
      sources.lidx, "hurmold", "LIDX.DEF", LidxDirectories,
      [&](const std::string& folder, int area) { table.area_of_folder.emplace(folder, area); }, base, table,
      p);
  for (const Found* f : sources.lidx_without_cat)
    p.plan.Comment("(" + f->path.string() + " has no DIR.CAT beside it: hurmold needs both)");
  if (sources.files_ra.empty() && sources.lidx.empty()) p.plan.Comment("(no file area table found)");
  // Directories that no mapped drive reaches all came in under the empty key, which stands for no
  // folder.
  table.listed_folders.erase(std::string());
  table.area_of_folder.erase(std::string());
  return table;
}

// A Spitfire list names files that lie elsewhere: the folder beside the
// list's that holds most of them.
std::optional<fs::path> SpitfireFilesFolder(const Found& list, const Tree& tree) {
  std::vector<std::string> listed;
  dos::TextFile text;
  if (text.TryOpen(list.path.string()) != 0) return std::nullopt;
  while (!text.AtEnd()) {
    std::string line = text.ReadLine();
    // Lines that are no file entry are skipped. Names are put in upper case for the lookup in the
    // tree's names.
    qlx::TextListEntry entry;
    if (qlx::ReadTextListEntry(line, qlx::kSfFilesDescriptionStart, entry))
      listed.push_back(dos::UpCase(entry.name));
  }
  text.Close();
  std::optional<fs::path> best;
  // Starting from half makes a folder hold more than half of the names: of 10 listed, 5 are too
  // few and 6 are enough. With nothing listed no count exceeds 0, and there is no folder.
  size_t best_count = listed.size() / 2;
  const fs::path parent = list.path.parent_path().parent_path();
  for (const auto& [folder, names] : tree.names) {
    // The list's own folder has the same parent and is counted too, so it can be the answer;
    // WriteTextList then adds no third argument. On equal counts the folder met first stays.
    if (folder.parent_path() != parent) continue;
    size_t count = 0;
    for (const std::string& n : listed) count += names.count(n);
    if (count > best_count) {
      best_count = count;
      best = folder;
    }
  }
  return best;
}

void WriteTextList(const Found& f, bool spitfire, const FileAreaTable& table, const Planner& p) {
  const fs::path folder = f.path.parent_path();
  const std::string key = FolderKey(folder);
  if (!spitfire && table.listed_folders.count(key)) return;  // demprif lists it
  auto known = table.area_of_folder.find(key);
  // The word AREA holds the place of the number when no table gives one; such a step is left as a
  // comment further down, for the operator to fill in.
  const std::string area = known != table.area_of_folder.end() ? std::to_string(known->second) : "AREA";
  std::vector<std::string> words = {spitfire ? "sulpade" : "paxtile", p.In(folder), area};
  std::optional<fs::path> elsewhere = spitfire ? SpitfireFilesFolder(f, p.tree) : std::nullopt;
  if (elsewhere && *elsewhere != folder) words.push_back(p.In(*elsewhere));
  // Tested here as well as in Step, because the count below already works with these words.
  if (!p.Plannable(words, f.path)) return;
  // Most listed files missing: a list of offline files (whose count, which
  // keeps them, is another).
  std::optional<qlx::SourceCount> counted;
  if (!spitfire) {
    qlxmigrate::Step step;
    // Area 1 is given for the count alone, as the step's own word may still be AREA.
    step.words = {"paxtile", words[1], "1"};
    counted = CountSources(step, p.installation);
    // More than half must be missing: of 10 entries read, 6 missing give 12 > 10 and choose
    // nebroft, while 5 give 10 and stay with paxtile. The count is then dropped, so that Step
    // counts again in nebroft's own terms.
    if (counted->read > 0 && counted->passed_over.size() > 1 && counted->passed_over[1] * 2 > counted->read) {
      words[0] = "nebroft";
      counted.reset();
    }
  }
  std::optional<PlannedStep> s = p.Step(words, f.path, std::move(counted));
  if (!s) return;
  if (words[0] == "nebroft")
    s->comments.push_back("Most listed files are not in the folder: nebroft lists them as offline files.");
  // Four words mean that another folder was added above.
  if (spitfire && s->words.size() == 4)
    s->comments.push_back("The listed files are looked up in " + s->words[3] + ", which holds most of them.");
  else if (spitfire)
    s->comments.push_back(
        "The files are looked up in the list's folder; add their folder as a third argument.");
  if (known != table.area_of_folder.end()) {
    s->comments.push_back("Area " + area + " is this folder's line of " + table.name + ".");
  } else if (s->active) {
    // The table's range is given as a hint, such as "1-400; LIDX.DEF uses areas up to 12", so that
    // the operator can choose a free number.
    const std::string taken =
        table.last_area > 0 ? "; " + table.name + " uses areas up to " + std::to_string(table.last_area) : "";
    NotRun(*s, {"the area number cannot be known: no file area table names this folder.",
                "Put its number (1-400" + taken + ") for AREA and remove the \"# \"."});
  }
  p.plan.Add(*s);
}

void WriteFileLists(const Sources& sources, const FileAreaTable& table, const Planner& p) {
  p.plan.Section("File lists");
  for (const Found* f : sources.masters)
    if (std::optional<PlannedStep> s = p.Step({"grintal", p.In(f->path)}, f->path)) {
      s->comments.push_back(
          "(FILE<code>.QLX in the file base folder for a category that is no area, to rename)");
      p.plan.Add(*s);
    }
  // The table decides here: a folder that demprif lists gets no step of its own, and one that
  // LIDX.DEF names gets its area number.
  for (const Found* f : sources.lists) WriteTextList(*f, false, table, p);
  for (const Found* f : sources.sf_lists) WriteTextList(*f, true, table, p);
  if (sources.masters.empty() && sources.lists.empty() && sources.sf_lists.empty())
    p.plan.Comment("(no file list found)");
}

void WriteMessages(const Sources& sources, const Planner& p) {
  p.plan.Section("Messages");
  // Only the jasprim steps share it. The torsema steps do not call Take, so several message bases
  // can each keep an active step.
  OneBase areas;
  for (const Found* f : sources.messages_ra)
    if (std::optional<PlannedStep> s = p.Step({"jasprim", p.In(f->path.parent_path())}, f->path)) {
      areas.Take(*s, "MESSAGES.QLX");
      p.plan.Add(*s);
    }
  for (const Found* f : sources.hudson)
    if (std::optional<PlannedStep> s = p.Step({"torsema", p.In(f->path.parent_path())}, f->path))
      p.plan.Add(*s);
  if (sources.messages_ra.empty() && sources.hudson.empty()) p.plan.Comment("(no message base found)");
}

void WriteMenus(const Sources& sources, const Planner& p) {
  p.plan.Section("Menus");
  for (const fs::path& folder : sources.menu_folders)
    if (std::optional<PlannedStep> s = p.Step({"wentiko", p.In(folder)}, folder)) p.plan.Add(*s);
  if (sources.menu_folders.empty()) p.plan.Comment("(no standard menus found)");
}

// Nodes whose configurations name other base folders than this plan's
// need plans of their own.
void NoteOtherNodes(const SystemFolder& system, const Planner& p) {
  // Without this plan's own configuration there is nothing to compare the others with.
  if (!p.installation.config_read) return;
  const std::vector<std::string> ours = ConfigDirectories(p.installation.found.config);
  for (const Found* f : system.node_configs) {
    const int node = *qlx::NodeOfConfigName(f->upper);
    if (node == p.installation.found.node) continue;
    qlx::ConfigRecord config;
    std::string error;
    if (!qlx::records::ReadConfigRecord(f->path.string(), config, error)) continue;
    // The directories are compared as texts, so one folder spelled in two ways counts as a
    // difference and gives a note.
    if (ConfigDirectories(config) == ours) continue;
    const std::string line = "node " + std::to_string(node) + " reads " + f->upper +
                             ", whose base folders differ from this plan's: make its plan with "
                             "qlxmigrate plan --node " +
                             std::to_string(node);
    p.plan.Comment(line);
    p.notes.push_back(line);
  }
}

}  // namespace

std::string MakePlan(const std::vector<std::string>& folder_args, int node, std::vector<std::string>& notes) {
  std::vector<fs::path> folders;
  for (const std::string& f : folder_args) {
    std::error_code ec;
    folders.push_back(fs::absolute(f, ec).lexically_normal());
  }
  const Tree tree = Walk(folders, notes);

  // Every DOS directory that tells where a drive lies: the configurations'
  // and those of the file area tables.
  const SystemFolder system = FindSystemFolder(tree);
  // Gathered before the drives are sought, as FindDrives needs the directories to tell which
  // folder a letter stands for. Tables that get no step, such as a LIDX.DEF without DIR.CAT, still
  // help here.
  std::vector<std::string> dos_dirs;
  std::vector<const Found*> configs = system.node_configs;
  if (system.config != nullptr) configs.push_back(system.config);
  for (const Found* f : configs) {
    qlx::ConfigRecord config;
    std::string error;
    if (qlx::records::ReadConfigRecord(f->path.string(), config, error))
      for (const std::string& d : ConfigDirectories(config)) dos_dirs.push_back(d);
  }
  for (const Found& f : tree.files) {
    if (f.upper == "FILES.RA")
      for (const std::string& d : RaAreaDirectories(f.path)) dos_dirs.push_back(d);
    if (f.upper == "LIDX.DEF")
      for (const std::string& d : LidxDirectories(f.path)) dos_dirs.push_back(d);
  }
  const Drives drives = FindDrives(dos_dirs, tree);

  // The installation the plan's values find, as check and the steps will.
  std::string qlx =
      system.config != nullptr ? Spelled(system.config->path.parent_path(), drives) : std::string();
  // QLX is left empty rather than written with a path that cannot stand on one line of a plan. The
  // text is only filled when system.config is set, so the pointer can be used here.
  if (HoldsControlCharacter(qlx)) {
    notes.push_back(
        system.config->path.parent_path().string() +
        ": the Quilex system folder's path holds a control character: rename it, then plan again");
    qlx.clear();
  }
  // Needs the drives, through which QLX and the base folders are turned into Linux paths.
  const InstallationState installation =
      FindInstallation({qlx, node == 1 ? std::string() : std::to_string(node), drives.map});

  // The Quilex folders hold no source of the old board.
  std::vector<std::string> quilex;
  // The sources can be sorted only after the installation is found: without its folders in this
  // list, its own menus or lists could be planned as sources of the old board.
  if (system.config != nullptr) quilex.push_back(FolderKey(system.config->path.parent_path()));
  for (const Directory& d : installation.bases)
    if (!d.posix.empty()) quilex.push_back(FolderKey(d.posix));
  const Sources sources = SortSources(tree, quilex);

  PlanText plan;
  // Keeps references to the locals above and to notes, so the sections called below all add to the
  // same plan.
  const Planner planner{tree, drives, installation, plan, notes};
  WriteHeader(folders, plan);
  WriteEnvironment(system, qlx, node, planner);
  NoteOtherNodes(system, planner);
  WriteUsers(sources, planner);
  // The returned table must be complete before WriteFileLists looks up its folders.
  const FileAreaTable table = WriteFileAreas(sources, planner);
  WriteFileLists(sources, table, planner);
  WriteMessages(sources, planner);
  // Menus last: they point at the areas.
  WriteMenus(sources, planner);

  for (const std::string& why : sources.passed_over) plan.Comment("(passed over: " + why + ")");
  if (system.config == nullptr) notes.push_back("no CONFIG.QLX found: fill in QLX in the plan");
  for (const auto& [letter, example] : drives.unmapped)
    notes.push_back(std::string("drive ") + letter + ": was not found: fill in " +
                    dos::DriveVariable(letter));
  return plan.text();
}

}  // namespace qlxmigrate
