// What each step of a plan reads and writes: its sources, and the Quilex
// files it replaces or extends, known before it runs. The converters' own
// rules name the files (the subsystems' path functions), so a plan is
// checked against what the programs will really do.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"

namespace qlxmigrate {

enum class Action { kReplace, kExtend };

struct Source {
  std::string text;   // as the step names it (DOS or Linux)
  std::string posix;  // empty when it does not resolve
  bool directory = false;
};

struct Target {
  std::string text;   // the converter's own name of the file
  std::string posix;  // empty when a folder on the way is missing
  Action action = Action::kReplace;
};

struct StepFiles {
  std::vector<Source> sources;
  std::vector<Target> targets;
  std::vector<std::string> problems;  // in the step's arguments
};

// The sources and targets of a step, with the installation's
// configuration loaded (FindInstallation).
StepFiles FilesOf(const Step& step, const Installation& installation);

// What a step reads, by qlxmigrate's own count of its sources: records (or
// lines), and those the converter passes over, by reason.
struct SourceCount {
  std::string unit;  // "records", "lines", "menus"
  uint64_t read = 0;
  std::map<std::string, uint64_t> passed_over;
};
SourceCount CountSources(const Step& step, const StepFiles& files);

// The file entries of a text list (FILES.BBS, SFFILES.BBS), those whose
// file is not in the folder (a directory text ending in a backslash)
// passed over.
SourceCount CountListEntries(const std::string& list, const std::string& files_folder);

// The area directories of FILES.RA's first 200 records as it holds them
// (trimmed): area n at index n - 1, empty for an area without a name.
std::vector<std::string> RaAreaDirectories(const std::string& files_ra);

// The area number of a file list step (paxtile, nebroft, sulpade), 0 when
// the argument is none.
int ListArea(const Step& step);

}  // namespace qlxmigrate
