#include "tools/qlxmigrate/discover.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/rbbs_sources.h"
#include "filebases/remote_access.h"
#include "filelists/file_list.h"
#include "menus/menu.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/upcase.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/steps.h"
#include "tools/records/kinds.h"
#include "users/userbase.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The folders, read once.

struct Found {
  fs::path path;
  std::string upper;  // the name in upper case (a-z only)
  uintmax_t size = 0;
};

struct Tree {
  std::vector<Found> files;                         // in path order
  std::map<fs::path, std::set<std::string>> names;  // folder: upper names of its files
  std::vector<fs::path> near_folders;               // the searched folders and two levels below
};

std::string Upper(std::string_view s) { return dos::UpCase(s); }

// The path order: upper case, byte order, so that a plan comes out the same
// whatever the file system's order.
bool PathLess(const fs::path& a, const fs::path& b) { return Upper(a.string()) < Upper(b.string()); }

Tree Walk(const std::vector<fs::path>& folders, std::vector<std::string>& notes) {
  Tree tree;
  for (const fs::path& folder : folders) {
    tree.near_folders.push_back(folder);
    std::error_code ec;
    auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code type_ec;
      if (it->is_directory(type_ec) && !it->is_symlink(type_ec)) {
        if (it.depth() < 2) tree.near_folders.push_back(it->path());
        continue;
      }
      if (!it->is_regular_file(type_ec)) continue;
      Found f{it->path(), Upper(it->path().filename().string()), it->file_size(type_ec)};
      tree.names[f.path.parent_path()].insert(f.upper);
      tree.files.push_back(std::move(f));
    }
    if (ec) notes.push_back(folder.string() + ": not read to the end: " + ec.message());
  }
  std::sort(tree.files.begin(), tree.files.end(),
            [](const Found& a, const Found& b) { return PathLess(a.path, b.path); });
  std::sort(tree.near_folders.begin() + static_cast<long>(folders.size()), tree.near_folders.end(), PathLess);
  return tree;
}

bool Holds(const Tree& tree, const fs::path& folder, std::string_view upper) {
  auto it = tree.names.find(folder);
  return it != tree.names.end() && it->second.count(std::string(upper)) > 0;
}

// ---------------------------------------------------------------------------
// Drive letters: for each letter the DOS paths name, the folder under which
// most of them exist.

struct Drives {
  std::map<char, fs::path> roots;        // found
  std::map<char, std::string> unmapped;  // letter: a DOS path that names it
};

std::vector<fs::path> Candidates(const Tree& tree) {
  std::vector<fs::path> candidates = tree.near_folders;
  for (size_t i = 0; i < tree.near_folders.size(); ++i) {
    for (fs::path p = tree.near_folders[i].parent_path(); !p.empty() && p != p.root_path();
         p = p.parent_path())
      candidates.push_back(p);
  }
  std::vector<fs::path> unique;
  std::set<fs::path> seen;
  for (const fs::path& c : candidates)
    if (seen.insert(c).second) unique.push_back(c);
  return unique;
}

bool IsDirectory(const std::string& dos_path) {
  std::string posix = PosixPath(qlx::RemoveBackslash(dos_path));
  std::error_code ec;
  return !posix.empty() && fs::is_directory(posix, ec);
}

Drives FindDrives(const std::vector<std::string>& dos_paths, const Tree& tree) {
  std::map<char, std::vector<std::string>> by_letter;
  for (const std::string& p : dos_paths)
    if (char l = DriveLetter(p)) by_letter[l].push_back(p);
  Drives drives;
  const std::vector<fs::path> candidates = Candidates(tree);
  for (auto& [letter, paths] : by_letter) {
    const std::string variable = std::string("QLX_DRIVE_") + letter;
    size_t best = 0;
    for (const fs::path& c : candidates) {
      dos::SetEnv(variable, c.string());
      size_t score = 0;
      for (const std::string& p : paths) score += IsDirectory(p) ? 1 : 0;
      if (score > best) {
        best = score;
        drives.roots[letter] = c;
      }
    }
    if (best == 0) {
      dos::UnsetEnv(variable);
      drives.unmapped[letter] = paths.front();
    } else {
      dos::SetEnv(variable, drives.roots[letter].string());
    }
  }
  return drives;
}

// A path as the plan spells it: on a mapped drive where it lies below one
// (the components as the disk holds them), else its absolute Linux path.
std::string Spelled(const fs::path& path, const Drives& drives) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  for (const auto& [letter, root] : drives.roots) {
    fs::path rel = absolute.lexically_relative(fs::absolute(root, ec));
    if (rel.empty() || *rel.begin() == "..") continue;
    std::string dos = std::string(1, letter) + ":";
    for (const fs::path& part : rel)
      if (part != ".") dos += "\\" + part.string();
    return dos == std::string(1, letter) + ":" ? dos + "\\" : dos;
  }
  return absolute.lexically_normal().string();
}

// ---------------------------------------------------------------------------
// The configuration and the DOS paths it and the file area tables name.

bool ReadConfig(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(qlx::SystemConfig.data()),
          static_cast<std::streamsize>(qlx::SystemConfig.size()));
  return static_cast<size_t>(in.gcount()) == qlx::SystemConfig.size();
}

std::vector<std::string> ConfigDirectories() {
  return {qlx::MenuPath(), qlx::MessagePath(), qlx::FileBasePath(), qlx::UserBasePath()};
}

std::vector<std::string> LidxDirectories(const fs::path& lidx) {
  std::vector<std::string> dirs;
  dos::TextFile text;
  if (text.TryOpen(lidx.string()) != 0) return dirs;
  while (!text.AtEnd()) dirs.push_back(qlx::LidxDirectory(text.ReadLine(qlx::kLidxLineLength)));
  text.Close();
  return dirs;
}

// The folder a DOS directory text resolves to, for comparing folders.
std::string FolderKey(const std::string& text) {
  std::string posix = PosixPath(qlx::RemoveBackslash(text));
  std::error_code ec;
  return posix.empty() ? std::string() : fs::weakly_canonical(posix, ec).string();
}
std::string FolderKey(const fs::path& folder) {
  std::error_code ec;
  return fs::weakly_canonical(folder, ec).string();
}

bool Below(const fs::path& path, const std::vector<std::string>& folders) {
  std::string key = FolderKey(path);
  for (const std::string& f : folders)
    if (!f.empty() && f != "/" && (key == f || key.starts_with(f + "/"))) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Sources by content.

// The RBBS-PC user file has no name of its own: a file of whole 128-byte
// records most of whose first records hold user names.
bool LooksLikeRbbsUsers(const Found& f) {
  if (f.size == 0 || f.size % sizeof(qlx::RbbsUserRecord) != 0) return false;
  std::ifstream in(f.path, std::ios::binary);
  uint64_t records = 0, named = 0;
  qlx::RbbsUserRecord r;
  while (records < 64 && in.read(reinterpret_cast<char*>(&r), sizeof r)) {
    ++records;
    named += qlx::IsRbbsUserName(r.Name) ? 1 : 0;
  }
  return named > 0 && named * 2 >= records;
}

bool IsStandardMenu(const Found& f) {
  return f.size > 0 && f.size % sizeof(qlx::StandardMenuRecord) == 0 &&
         qlx::records::KindFromName(f.path.string()) == qlx::records::Kind::kStandardMenu;
}

bool IsMasterDirectory(std::string_view upper) {
  return upper.starts_with("MASTER") && upper.ends_with(".DIR");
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
  void Line(const std::string& s = "") { out_ += VisibleText(s) + "\n"; }
  void Comment(const std::string& s) { Line("# " + s); }
  void Section(const std::string& title) {
    Line();
    Comment("--- " + title + " " + std::string(title.size() < 66 ? 66 - title.size() : 0, '-'));
  }
  void Add(const PlannedStep& s) {
    Line();
    for (const std::string& c : s.comments) Comment(c);
    Line((s.active ? "" : "# ") + CommandLine(s.words));
  }
  const std::string& text() const { return out_; }

 private:
  std::string out_;
};

std::string Count(uint64_t n, const std::string& unit) {
  std::string u = unit;
  if (n == 1 && u.ends_with("ies")) u = u.substr(0, u.size() - 3) + "y";
  else if (n == 1 && u.ends_with("s")) u.pop_back();
  return std::to_string(n) + " " + u;
}

// "reads" line of a step: what it reads, and how much.
std::string Reads(const std::vector<std::string>& words, const std::string& what) {
  Step step;
  step.words = words;
  Installation none;
  StepFiles files = FilesOf(step, none);
  SourceCount c = CountSources(step, files);
  std::string text = files.sources.empty() ? words[1] : files.sources.front().text;
  return "reads    " + text + ": " + what + ", " + Count(c.read, c.unit);
}

}  // namespace

std::string MakePlan(const std::vector<std::string>& folder_args, std::vector<std::string>& notes) {
  std::vector<fs::path> folders;
  for (const std::string& f : folder_args) {
    std::error_code ec;
    folders.push_back(fs::absolute(f, ec).lexically_normal());
  }
  // The plan's own view: no drive letter, QLX or TASK of the caller's.
  for (const std::string& entry : dos::Environment()) {
    std::string name = entry.substr(0, entry.find('='));
    if (IsPlanVariable(name)) dos::UnsetEnv(name);
  }
  Tree tree = Walk(folders, notes);

  // CONFIG.QLX, and every DOS directory that tells where a drive lies.
  std::vector<const Found*> configs;
  for (const Found& f : tree.files)
    if (f.upper == "CONFIG.QLX") configs.push_back(&f);
  const Found* config = configs.empty() ? nullptr : configs.front();
  bool config_read = config && ReadConfig(config->path);
  std::vector<std::string> dos_dirs;
  if (config_read) dos_dirs = ConfigDirectories();
  for (const Found& f : tree.files) {
    if (f.upper == "FILES.RA")
      for (const std::string& d : RaAreaDirectories(f.path.string())) dos_dirs.push_back(d);
    if (f.upper == "LIDX.DEF")
      for (const std::string& d : LidxDirectories(f.path)) dos_dirs.push_back(d);
  }
  Drives drives = FindDrives(dos_dirs, tree);
  // Re-read: the search above may have read other files meanwhile.
  if (config_read) ReadConfig(config->path);
  const std::string qlx = config ? Spelled(config->path.parent_path(), drives) : std::string();
  if (!qlx.empty()) dos::SetEnv("QLX", qlx);

  // The Quilex folders hold no source of the old board.
  std::vector<std::string> quilex;
  if (config) quilex.push_back(FolderKey(config->path.parent_path()));
  if (config_read)
    for (const std::string& d : ConfigDirectories()) quilex.push_back(FolderKey(d));

  PlanText plan;
  plan.Comment("qlxmigrate plan for " + [&] {
    std::string s;
    for (const fs::path& f : folders) s += (s.empty() ? "" : " ") + f.string();
    return s;
  }());
  plan.Comment("Edit it as needed, then: qlxmigrate check PLAN; qlxmigrate run PLAN.");
  plan.Comment("NAME=VALUE lines set the environment of every step (an empty value");
  plan.Comment("unsets it); every other line that is not a comment is a step, run in");
  plan.Comment("this order. A step behind \"# \" is not run.");
  plan.Line();
  if (config) {
    plan.Comment("The Quilex system folder, with its CONFIG.QLX (" + config->path.string() + ").");
    if (!config_read) plan.Comment("That CONFIG.QLX is shorter than a configuration: it cannot be read.");
  } else {
    plan.Comment("No CONFIG.QLX was found: fill in the Quilex system folder that holds it.");
  }
  for (size_t i = 1; i < configs.size(); ++i)
    plan.Comment("Another CONFIG.QLX, not used: " + configs[i]->path.string());
  plan.Line("QLX=" + qlx);
  plan.Comment("The node: TASK=n reads the system folder's CONFIG.n; empty for CONFIG.QLX.");
  plan.Line("TASK=");
  for (const auto& [letter, root] : drives.roots) {
    plan.Comment(std::string("Drive ") + letter + ": of the old board's DOS paths.");
    plan.Line(std::string("QLX_DRIVE_") + letter + "=" + root.string());
  }
  for (const auto& [letter, example] : drives.unmapped) {
    plan.Comment(std::string("Drive ") + letter + ": (" + example +
                 " ...) was not found: fill in its folder.");
    plan.Line(std::string("QLX_DRIVE_") + letter + "=");
  }
  const std::string system = qlx::AddBackslash(qlx.empty() ? std::string("QLX") : qlx);
  const std::string user_base = config_read ? qlx::UserBasePath() : "UserBasePath";
  const std::string file_base = config_read ? qlx::FileBasePath() : "FileBasePath";
  const std::string message_base = config_read ? qlx::MessagePath() : "MessagePath";
  const std::string menu_base = config_read ? qlx::MenuPath() : "MenuPath";

  // Sort the sources into the kinds, in path order.
  std::vector<const Found*> rbbs_users, sf_users, files_ra, lidx, masters, hudson, messages_ra, lists,
      sf_lists;
  std::vector<fs::path> menu_folders;
  std::vector<const Found*> lidx_without_cat;
  for (const Found& f : tree.files) {
    if (Below(f.path, quilex)) continue;
    const fs::path folder = f.path.parent_path();
    const std::string& u = f.upper;
    if (u == "SFUSERS.DAT") sf_users.push_back(&f);
    else if (u == "FILES.RA") files_ra.push_back(&f);
    else if (u == "LIDX.DEF") (Holds(tree, folder, "DIR.CAT") ? lidx : lidx_without_cat).push_back(&f);
    else if (IsMasterDirectory(u)) masters.push_back(&f);
    else if (u == "MSGHDR.BBS" && Holds(tree, folder, "MSGTXT.BBS")) hudson.push_back(&f);
    else if (u == "MESSAGES.RA") messages_ra.push_back(&f);
    else if (u == "FILES.BBS") lists.push_back(&f);
    else if (u == "SFFILES.BBS") sf_lists.push_back(&f);
    else if (u.ends_with(".MNU")) {
      if (IsStandardMenu(f) && (menu_folders.empty() || menu_folders.back() != folder))
        menu_folders.push_back(folder);
    } else if (u != "MSGTXT.BBS" && u != "CONFIG.QLX" && LooksLikeRbbsUsers(f)) {
      rbbs_users.push_back(&f);
    }
  }
  auto in = [&](const fs::path& p) { return Spelled(p, drives); };

  // --- Users: one user base.
  plan.Section("Users");
  std::string user_step;
  auto user = [&](const Found* f, const std::string& program, const std::string& what,
                  std::vector<std::string> words, const std::string& replaces) {
    PlannedStep s;
    s.words = std::move(words);
    s.comments = {Reads(s.words, what), "replaces " + replaces};
    if (!user_step.empty()) {
      s.active = false;
      s.comments.push_back("Not run: the " + user_step + " step above writes the user base already, and");
      s.comments.push_back("this one would replace it. Keep one of them.");
    } else {
      user_step = program;
    }
    plan.Add(s);
    (void)f;
  };
  for (const Found* f : rbbs_users)
    user(f, "kolvaru", "RBBS-PC user file", {"kolvaru", in(f->path)},
         "USERS.BBS, USERSEXT.BBS and LASTCOMB.BBS in " + user_base);
  for (const Found* f : sf_users)
    user(f, "vambelu", "Spitfire users", {"vambelu", in(f->path.parent_path())},
         "USERS.BBS and USERSEXT.BBS in " + user_base);
  if (rbbs_users.empty() && sf_users.empty()) plan.Comment("(no user file found)");

  // --- File area tables: one table, FILES.RA first (its step writes the
  // areas' file lists too).
  plan.Section("File areas");
  std::string table_step;
  std::map<std::string, int> area_of_folder;  // FolderKey: area number, of the table kept
  std::set<std::string> ra_covered;           // folders whose FILES.BBS demprif lists
  int table_areas = 0;
  std::string table_name;
  for (const Found* f : files_ra) {
    PlannedStep s;
    s.words = {"demprif", in(f->path.parent_path())};
    s.comments = {Reads(s.words, "Remote Access file areas"),
                  "replaces FILEPATH.QLX and FILES.QLX in " + system + ", and the file lists",
                  "         of its areas in " + file_base + " (demprif asks for the description",
                  "         column: qlxmigrate run --column, 14 when not given)"};
    if (!table_step.empty()) {
      s.active = false;
      s.comments.push_back("Not run: the " + table_step + " step above writes the file area table already.");
    } else {
      table_step = "demprif";
      std::vector<std::string> dirs = RaAreaDirectories(f->path.string());
      for (size_t i = 0; i < dirs.size(); ++i)
        if (!dirs[i].empty()) table_areas = static_cast<int>(i + 1);
      table_name = "FILES.RA";
      for (const std::string& d : dirs)
        if (!d.empty()) ra_covered.insert(FolderKey(d));
    }
    plan.Add(s);
  }
  for (const Found* f : lidx) {
    PlannedStep s;
    s.words = {"hurmold", in(f->path.parent_path())};
    s.comments = {Reads(s.words, "RBBS-PC LIDX.DEF with DIR.CAT"),
                  "replaces FILEPATH.QLX and FILES.QLX in " + system};
    if (!table_step.empty()) {
      s.active = false;
      s.comments.push_back("Not run: the " + table_step + " step above writes FILEPATH.QLX and FILES.QLX");
      s.comments.push_back("already; this one would replace them. Keep one of them.");
    } else {
      table_step = "hurmold";
      std::vector<std::string> dirs = LidxDirectories(f->path);
      for (size_t i = 0; i < dirs.size(); ++i)
        if (!dirs[i].empty()) table_areas = static_cast<int>(i + 1);
      table_name = "LIDX.DEF";
      for (size_t i = 0; i < dirs.size(); ++i)
        if (!dirs[i].empty()) area_of_folder.emplace(FolderKey(dirs[i]), static_cast<int>(i + 1));
    }
    plan.Add(s);
  }
  for (const Found* f : lidx_without_cat)
    plan.Comment("(" + in(f->path) + " has no DIR.CAT beside it: hurmold needs both)");
  if (files_ra.empty() && lidx.empty()) plan.Comment("(no file area table found)");

  // --- File lists.
  plan.Section("File lists");
  for (const Found* f : masters) {
    PlannedStep s;
    s.words = {"grintal", in(f->path)};
    s.comments = {Reads(s.words, "RBBS-PC master directory"),
                  "extends the file lists of its categories in " + file_base,
                  "         (FILE<code>.QLX there for a category that is no area, to rename)"};
    plan.Add(s);
  }
  // A Spitfire list names files that lie elsewhere: the folder beside the
  // list's that holds most of them.
  auto files_folder = [&](const Found* f) -> std::optional<fs::path> {
    std::vector<std::string> listed;
    dos::TextFile text;
    if (text.TryOpen(f->path.string()) != 0) return std::nullopt;
    while (!text.AtEnd()) {
      std::string line = text.ReadLine();
      qlx::TextListEntry entry;
      if (qlx::ReadTextListEntry(line, qlx::kSfFilesDescriptionStart, entry))
        listed.push_back(Upper(entry.name));
    }
    text.Close();
    std::optional<fs::path> best;
    size_t best_count = listed.size() / 2;
    const fs::path parent = f->path.parent_path().parent_path();
    for (const auto& [folder, names] : tree.names) {
      if (folder.parent_path() != parent) continue;
      size_t count = 0;
      for (const std::string& n : listed) count += names.count(n);
      if (count > best_count) {
        best_count = count;
        best = folder;
      }
    }
    return best;
  };
  auto list = [&](const Found* f, bool spitfire) {
    const fs::path folder = f->path.parent_path();
    const std::string key = FolderKey(folder);
    if (!spitfire && ra_covered.count(key)) return;
    PlannedStep s;
    std::string program = "paxtile";
    if (spitfire) {
      program = "sulpade";
    } else {
      SourceCount entries = CountListEntries(f->path.string(), qlx::WithBackslash(folder.string()));
      uint64_t missing = entries.passed_over.empty() ? 0 : entries.passed_over.begin()->second;
      if (entries.read > 0 && missing * 2 > entries.read) program = "nebroft";
    }
    auto known = area_of_folder.find(key);
    std::string area = known != area_of_folder.end() ? std::to_string(known->second) : "AREA";
    s.words = {program, in(folder), area};
    std::optional<fs::path> elsewhere;
    if (spitfire && (elsewhere = files_folder(f)) && *elsewhere != folder) s.words.push_back(in(*elsewhere));
    s.comments = {Reads(s.words, spitfire ? "Spitfire file list" : "file list")};
    s.comments.push_back("replaces the file list of area " + area + " in " + file_base);
    if (program == "nebroft")
      s.comments.push_back("Most listed files are not in the folder: nebroft lists them as offline files.");
    if (spitfire && s.words.size() == 4)
      s.comments.push_back("The listed files are looked up in " + s.words[3] + ", which holds most of them.");
    else if (spitfire)
      s.comments.push_back(
          "The files are looked up in the list's folder; add their folder as a third argument.");
    if (known != area_of_folder.end()) {
      s.comments.push_back("Area " + area + " is this folder's line of " + table_name + ".");
    } else {
      s.active = false;
      s.comments.push_back("The area number cannot be known: no file area table names this folder.");
      std::string taken =
          table_areas > 0 ? "; " + table_name + " uses areas up to " + std::to_string(table_areas) : "";
      s.comments.push_back("Put its number (1-400" + taken + ") for AREA and remove the \"# \".");
    }
    plan.Add(s);
  };
  for (const Found* f : lists) list(f, false);
  for (const Found* f : sf_lists) list(f, true);
  if (masters.empty() && lists.empty() && sf_lists.empty()) plan.Comment("(no file list found)");

  // --- Message areas before the messages.
  plan.Section("Messages");
  bool have_areas = false;
  for (const Found* f : messages_ra) {
    PlannedStep s;
    s.words = {"jasprim", in(f->path.parent_path())};
    s.comments = {Reads(s.words, "Remote Access message areas"), "replaces MESSAGES.QLX in " + system};
    if (have_areas) {
      s.active = false;
      s.comments.push_back("Not run: the jasprim step above writes MESSAGES.QLX already.");
    }
    have_areas = true;
    plan.Add(s);
  }
  for (const Found* f : hudson) {
    PlannedStep s;
    s.words = {"torsema", in(f->path.parent_path())};
    s.comments = {Reads(s.words, "Hudson message base, MSGHDR.BBS"),
                  "extends the message areas of its boards in " + message_base};
    plan.Add(s);
  }
  if (messages_ra.empty() && hudson.empty()) plan.Comment("(no message base found)");

  // --- Menus last: they point at the areas.
  plan.Section("Menus");
  for (const fs::path& folder : menu_folders) {
    PlannedStep s;
    s.words = {"wentiko", in(folder)};
    s.comments = {Reads(s.words, "standard menus"), "replaces the menus of the same names in " + menu_base};
    plan.Add(s);
  }
  if (menu_folders.empty()) plan.Comment("(no standard menus found)");

  if (!config) notes.push_back("no CONFIG.QLX found: fill in QLX in the plan");
  for (const auto& [letter, example] : drives.unmapped)
    notes.push_back(std::string("drive ") + letter + ": was not found: fill in QLX_DRIVE_" + letter);
  return plan.text();
}

}  // namespace qlxmigrate
