/*
 * Lists and counts the menus of one conversion step for the converter table. The target list and
 * the source count come from the same folder walk, so both cover the same files. No menu is opened
 * here.
 */
#include "menus/converters.h"

#include "common/config.h"
#include "common/routines.h"
#include "platform/dir.h"

namespace qlx {

namespace {

// Calls each(name) for every standard menu of the step's folder, in the
// order WENTIKO takes them.
template <class Each>
void ForEachMenu(const StepView& step, Each each) {
  const std::string folder = step.Posix(RemoveBackslash(step.arg(0)));
  if (folder.empty()) return;
  dos::DirSearch search;
  for (int error = search.First(folder + "/*.MNU", kMenuSearchMask); error == 0; error = search.Next())
    each(search.FoundName());
}

// Each target keeps its source's file name, placed behind the configured menu path.
std::vector<TargetFile> MenuTargets(const StepView& step) {
  std::vector<TargetFile> targets;
  const std::string menus = AddBackslash(MenuPath(step.installation.config));
  ForEachMenu(step, [&](const std::string& name) { targets.push_back({menus + name}); });
  return targets;
}

// Counts menu files, not the records in them.
SourceCount CountMenus(const StepView& step) {
  SourceCount count;
  ForEachMenu(step, [&](const std::string&) { ++count.read; });
  return count;
}

}  // namespace

const Converter kWentiko = {
    .name = "wentiko",
    .reads = "standard menus",
    .synopsis = "wentiko <folder of standard menus>",
    .clauses = kWentikoClauses,
    .sources =
        [](std::span<const std::string> args) {
          // Needs at least one argument, since args[0] is read unchecked.
          return std::vector<SourceFile>{{args[0], true}};
        },
    .argument_problems = NoArgumentProblems,
    .targets = MenuTargets,
    .count = CountMenus,
    .missing_areas = nullptr,
    .folders = nullptr,
};

}  // namespace qlx
