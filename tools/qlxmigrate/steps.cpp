#include "tools/qlxmigrate/steps.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "filebases/remote_access.h"
#include "filelists/file_list.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/message_base.h"
#include "messages/remote_access.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "tools/records/streams.h"
#include "tools/records/summary.h"
#include "users/userbase.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

std::vector<std::string> RaAreaDirectories(const std::string& files_ra);

namespace {

// The argument counts each program takes (behind its name).
struct Arguments {
  const char* program;
  size_t least, most;
  const char* usage;
};
constexpr Arguments kArguments[] = {
    {"kolvaru", 1, 1, "kolvaru <RBBS user file>"},
    {"vambelu", 1, 1, "vambelu <folder of SFUSERS.DAT>"},
    {"demprif", 1, 1, "demprif <folder of FILES.RA>"},
    {"hurmold", 1, 1, "hurmold <folder of LIDX.DEF and DIR.CAT>"},
    {"grintal", 1, 1, "grintal <master directory>"},
    {"paxtile", 2, 3, "paxtile <folder of FILES.BBS> <area 1-400> [<column 14-60>]"},
    {"nebroft", 2, 3, "nebroft <folder of FILES.BBS> <area 1-400> [<column 14-60>]"},
    {"sulpade", 2, 3, "sulpade <folder of SFFILES.BBS> <area 1-400> [<files folder>]"},
    {"jasprim", 1, 1, "jasprim <folder of MESSAGES.RA>"},
    {"torsema", 1, 1, "torsema <folder of MSGHDR.BBS and MSGTXT.BBS>"},
    {"wentiko", 1, 1, "wentiko <folder of standard menus>"},
};

Source SourceFile(const std::string& text) { return {text, PosixPath(text), false}; }
Source SourceFolder(const std::string& text) { return {text, PosixPath(qlx::RemoveBackslash(text)), true}; }
Source InFolder(const std::string& folder, const char* name) {
  return SourceFile(qlx::AddBackslash(folder) + name);
}

Target Replaced(const std::string& text) { return {text, PosixPath(text), Action::kReplace}; }
Target Extended(const std::string& text) { return {text, PosixPath(text), Action::kExtend}; }

// The file lists of FILES.RA's named areas (demprif writes those whose
// folder holds a FILES.BBS; every named one is taken, so that nothing it
// may replace goes without a backup).
void AddRaFileLists(const std::string& files_ra, std::vector<Target>& targets) {
  std::vector<std::string> dirs = RaAreaDirectories(files_ra);
  for (size_t i = 0; i < dirs.size(); ++i)
    if (!dirs[i].empty()) targets.push_back(Replaced(qlx::FileListName(static_cast<uint16_t>(i + 1))));
}

// The file lists the master directory's categories go to.
void AddMasterLists(const std::string& master, std::vector<Target>& targets) {
  dos::TextFile text;
  if (text.TryOpen(master) != 0) return;
  std::set<std::string> seen;
  while (!text.AtEnd()) {
    const std::string read = text.ReadLine(qlx::kMasterLineLength);
    qlx::MasterDirectoryLine line = qlx::SplitMasterDirectoryLine(read);
    if (qlx::IsBookkeepingLine(line)) continue;
    std::string path = qlx::TargetFileList(line.category).path;
    if (seen.insert(path).second) targets.push_back(Extended(path));
  }
  text.Close();
}

// The message areas the Hudson base's boards go to.
void AddBoards(const std::string& headers, std::vector<Target>& targets) {
  dos::RecordReader<qlx::HudsonHeaderRecord> file;
  if (file.TryOpen(headers) != 0) return;
  std::set<int> boards;
  qlx::HudsonHeaderRecord h;
  for (uint64_t i = 0, n = file.WholeRecords(); i < n; ++i) {
    file.Read(h);
    if (qlx::IsConverted(h)) boards.insert(h.BoardNumber);
  }
  file.Close();
  for (int board : boards) {
    auto area = static_cast<uint16_t>(board);
    targets.push_back(Extended(qlx::BoardFileName(area, qlx::BoardFileKind::kHeader)));
    targets.push_back(Extended(qlx::BoardFileName(area, qlx::BoardFileKind::kText)));
  }
}

// The menus of the folder, by their names in MenuPath.
void AddMenus(const std::string& folder, std::vector<Target>& targets) {
  constexpr uint8_t kMenuSearchMask = dos::kReadOnly | dos::kHidden | dos::kSystemFile | dos::kArchive;
  dos::DirSearch search;
  const std::string menus = qlx::AddBackslash(qlx::MenuPath());
  for (int error = search.First(qlx::AddBackslash(folder) + "*.MNU", kMenuSearchMask); error == 0;
       error = search.Next())
    targets.push_back(Replaced(menus + search.Found().name));
}

}  // namespace

std::vector<std::string> RaAreaDirectories(const std::string& files_ra) {
  std::vector<std::string> dirs;
  dos::RecordReader<qlx::RaFileAreaRecord> file;
  if (file.TryOpen(files_ra) != 0) return dirs;
  qlx::RaFileAreaRecord ra;
  for (uint64_t i = 0, n = std::min<uint64_t>(file.WholeRecords(), qlx::kRaAreaCount); i < n; ++i) {
    file.Read(ra);
    bool named = !qlx::TrimTrailing(ra.AreaName.str()).empty();
    dirs.push_back(named ? qlx::TrimTrailing(ra.AreaDirectory.str()) : std::string());
  }
  file.Close();
  return dirs;
}

int ListArea(const Step& step) {
  if (step.words.size() < 3) return 0;
  const std::string& a = step.words[2];
  int area = 0;
  auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), area);
  return ec == std::errc() && end == a.data() + a.size() && area >= 1 && area <= 400 ? area : 0;
}

StepFiles FilesOf(const Step& step, const Installation& installation) {
  StepFiles f;
  const std::string& p = step.program();
  for (const Arguments& a : kArguments) {
    size_t n = step.words.size() - 1;
    if (p == a.program && (n < a.least || n > a.most)) {
      f.problems.push_back(p + " takes " +
                           (a.least == a.most ? std::to_string(a.least)
                                              : std::to_string(a.least) + " to " + std::to_string(a.most)) +
                           " argument" + (a.most == 1 ? "" : "s") + ": " + a.usage);
      return f;
    }
  }
  const std::string& arg = step.words[1];
  const std::string& system = qlx::SystemPath;
  const bool configured = installation.config_read;
  if (p == "kolvaru" || p == "vambelu") {
    f.sources.push_back(p == "kolvaru" ? SourceFile(arg) : InFolder(arg, "SFUSERS.DAT"));
    if (configured) {
      const std::string users = qlx::UserBasePath();
      f.targets.push_back(Replaced(users + "USERS.BBS"));
      f.targets.push_back(Replaced(users + "USERSEXT.BBS"));
      if (p == "kolvaru") f.targets.push_back(Replaced(users + "LASTCOMB.BBS"));
    }
  } else if (p == "demprif" || p == "hurmold") {
    if (p == "demprif") f.sources.push_back(InFolder(arg, "FILES.RA"));
    else f.sources = {InFolder(arg, "LIDX.DEF"), InFolder(arg, "DIR.CAT")};
    f.targets.push_back(Replaced(system + std::string(qlx::kFilePathFileName)));
    f.targets.push_back(Replaced(system + std::string(qlx::kFileAreaFileName)));
    if (p == "demprif" && configured) AddRaFileLists(f.sources[0].text, f.targets);
  } else if (p == "grintal") {
    f.sources.push_back(SourceFile(arg));
    if (configured) AddMasterLists(arg, f.targets);
  } else if (p == "paxtile" || p == "nebroft" || p == "sulpade") {
    f.sources.push_back(InFolder(arg, p == "sulpade" ? "SFFILES.BBS" : "FILES.BBS"));
    if (p == "sulpade" && step.words.size() == 4) f.sources.push_back(SourceFolder(step.words[3]));
    int area = ListArea(step);
    if (area == 0) f.problems.push_back("the area number \"" + step.words[2] + "\" is none of 1-400");
    else if (configured) f.targets.push_back(Replaced(qlx::FileListName(static_cast<uint16_t>(area))));
  } else if (p == "jasprim") {
    f.sources.push_back(InFolder(arg, "MESSAGES.RA"));
    f.targets.push_back(Replaced(system + "MESSAGES.QLX"));
  } else if (p == "torsema") {
    f.sources = {InFolder(arg, "MSGHDR.BBS"), InFolder(arg, "MSGTXT.BBS")};
    if (configured) AddBoards(f.sources[0].text, f.targets);
  } else if (p == "wentiko") {
    f.sources.push_back(SourceFolder(arg));
    if (configured) AddMenus(arg, f.targets);
  }
  return f;
}

namespace {

uint64_t Lines(const Source& s) {
  dos::TextFile text;
  if (text.TryOpen(s.text) != 0) return 0;
  uint64_t n = 0;
  while (!text.AtEnd()) {
    text.ReadLine();
    ++n;
  }
  text.Close();
  return n;
}

// Reads a record file one record at a time, counting every record and
// those its converter passes over, by reason.
template <class Record>
void CountRecords(const Source& s, SourceCount& count) {
  qlx::records::RecordStream stream(sizeof(Record));
  std::string error;
  if (s.posix.empty() || !stream.Open(s.posix, error)) return;
  Record r;
  for (uint64_t i = 0; stream.Next(r); ++i) {
    ++count.read;
    if (const char* reason = qlx::records::PassedOver(r, i)) ++count.passed_over[reason];
  }
}

}  // namespace

SourceCount CountListEntries(const std::string& list, const std::string& files_folder) {
  SourceCount c;
  c.unit = "entries";
  dos::TextFile text;
  if (text.TryOpen(list) != 0) return c;
  dos::DirSearch search;
  while (!text.AtEnd()) {
    std::string line = text.ReadLine();
    qlx::TextListEntry entry;
    if (!qlx::ReadTextListEntry(line, qlx::kFilesBbsDescriptionStart, entry)) continue;
    ++c.read;
    std::string name(entry.name);
    if (!qlx::IsPlainName(name) || search.First(files_folder + name, dos::kReadOnly | dos::kArchive) != 0)
      ++c.passed_over["not in the folder"];
  }
  text.Close();
  return c;
}

SourceCount CountSources(const Step& step, const StepFiles& files) {
  SourceCount c;
  c.unit = "records";
  if (files.sources.empty()) return c;
  const Source& s = files.sources.front();
  const std::string& p = step.program();
  if (p == "kolvaru") {
    CountRecords<qlx::RbbsUserRecord>(s, c);
  } else if (p == "vambelu") {
    CountRecords<qlx::SpitfireUserRecord>(s, c);
  } else if (p == "demprif") {
    CountRecords<qlx::RaFileAreaRecord>(s, c);
  } else if (p == "jasprim") {
    CountRecords<qlx::RaMessageAreaRecord>(s, c);
  } else if (p == "torsema") {
    CountRecords<qlx::HudsonHeaderRecord>(s, c);
  } else if (p == "wentiko") {
    c.unit = "menus";
    constexpr uint8_t kMenuSearchMask = dos::kReadOnly | dos::kHidden | dos::kSystemFile | dos::kArchive;
    dos::DirSearch search;
    for (int error = search.First(qlx::AddBackslash(s.text) + "*.MNU", kMenuSearchMask); error == 0;
         error = search.Next())
      ++c.read;
  } else if (p == "paxtile" || p == "nebroft" || p == "sulpade") {
    std::string folder = p == "sulpade" && step.words.size() == 4 ? step.words[3] : step.words[1];
    c = CountListEntries(s.text, qlx::WithBackslash(folder));
    // nebroft keeps the missing files, as offline ones.
    if (p == "nebroft") c.passed_over.clear();
  } else {
    c.unit = "lines";
    c.read = Lines(s);
  }
  return c;
}

}  // namespace qlxmigrate
