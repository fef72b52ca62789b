/*
 * Describes the three file base converters to the tools as tables of callbacks, which tell what a
 * step reads, what it writes, how many entries it reads or passes over, and which areas'
 * directories are missing. The callbacks share nothing but the step they are given: each walks the
 * source again through ForEachRaArea or ForEachLine and writes nothing. Their answers hold only as
 * long as the run applies the same rules to the same records, which is why the deciding helpers,
 * such as ListedAreaDirectory, are shared rather than repeated.
 */
#include "filebases/converters.h"

#include <set>

#include "common/config.h"
#include "common/routines.h"
#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "filelists/file_list.h"
#include "platform/dir.h"

namespace qlx {

// A directory comes back only with a name beside it; otherwise it is empty and passed_over is set,
// so callers may test either. A name alone gives kNoDirectory, a directory alone kNoName, neither
// kUnused. The test for emptiness follows AddBackslash and so relies on an empty text staying
// empty there.
RaAreaDirectory ListedAreaDirectory(const RaFileAreaRecord& ra) {
  const std::string directory = AddBackslash(TrimTrailing(ra.AreaDirectory.str()));
  const bool named = !TrimTrailing(ra.AreaName.str()).empty();
  if (named && !directory.empty()) return {directory, std::nullopt};
  return {{}, named ? kNoDirectory : directory.empty() ? kUnused : kNoName};
}

namespace {

// Needs at least one argument, since args[0] is read unchecked. "C:\RA" and "C:\RA\" both give
// "C:\RA\FILES.RA".
std::vector<SourceFile> InFolder(std::span<const std::string> args,
                                 std::initializer_list<std::string_view> names) {
  std::vector<SourceFile> sources;
  for (std::string_view name : names) sources.push_back({WithBackslash(args[0]) + std::string(name)});
  return sources;
}

std::vector<TargetFile> FileAreaTables(const StepView& step) {
  const std::string& system = step.installation.system_path;
  return {{system + std::string(kFilePathFileName)}, {system + std::string(kFileAreaFileName)}};
}

// The areas of FILES.RA that DEMPRIF reads, as its pass over them does.
template <class Each>
void ForEachRaArea(const StepView& step, Each each) {
  const std::string files_ra = step.Posix(WithBackslash(step.arg(0)) + "FILES.RA");
  ForEachWholeRecord<RaFileAreaRecord>(files_ra, kRaAreaCount, [&](const RaFileAreaRecord& ra, uint64_t i) {
    // The index runs from 0 and areas from 1, so record 0 is area 1, as in DEMPRIF's own loops.
    each(static_cast<uint16_t>(i + 1), ListedAreaDirectory(ra));
  });
}

// Why an area's FILES.BBS is not there, as DEMPRIF tells it.
AreaPassedOver ListlessReason(const dos::LinuxPath& where) {
  switch (where.state) {
    case dos::PathState::kDriveUnmapped:
      return kDriveNotMapped;
    case dos::PathState::kFolderMissing:
      return kDirectoryNotFound;
    default:
      return kNoFilesBbs;
  }
}

std::vector<TargetFile> DemprifTargets(const StepView& step) {
  std::vector<TargetFile> targets = FileAreaTables(step);
  // Every area with a directory: one whose FILES.BBS appears meanwhile
  // gets a list too, and nothing it may replace goes without a backup.
  ForEachRaArea(step, [&](uint16_t n, const RaAreaDirectory& area) {
    // The list's folder follows from the area number: area 100 falls in AREA1, area 101 in AREA2.
    if (!area.passed_over) targets.push_back({FileListName(step.installation.config, n)});
  });
  return targets;
}

SourceCount DemprifCount(const StepView& step) {
  // One zeroed counter per reason, indexed by AreaPassedOver: the enum and kDemprifAreaReasons
  // must keep the same order and length, or a count lands under the wrong reason or past the end.
  SourceCount count{0, std::vector<uint64_t>(std::size(kDemprifAreaReasons))};
  ForEachRaArea(step, [&](uint16_t, const RaAreaDirectory& area) {
    ++count.read;
    if (area.passed_over) {
      ++count.passed_over[*area.passed_over];
      // Leaving here keeps an area from being counted under a second reason.
      return;
    }
    const std::string list = area.directory + std::string(kTextListName);
    const dos::LinuxPath where = dos::LocateOnLinux(list, step.installation.drives);
    if (where.state != dos::PathState::kExists) ++count.passed_over[ListlessReason(where)];
  });
  return count;
}

std::vector<AreaNote> DemprifMissingAreas(const StepView& step) {
  std::vector<AreaNote> notes;
  ForEachRaArea(step, [&](uint16_t n, const RaAreaDirectory& area) {
    if (area.passed_over) return;
    // Looks for the folder itself, not its FILES.BBS, so an area that merely lacks the list gets
    // no note here although DemprifCount passes it over.
    const dos::LinuxPath where =
        dos::LocateOnLinux(RemoveBackslash(area.directory), step.installation.drives);
    if (where.state != dos::PathState::kExists)
      notes.push_back({n, RemoveBackslash(area.directory) + " (" + where.text + ")"});
  });
  return notes;
}

// Calls each(line) for every line of a text source, cut as `length` says.
template <class Each>
void ForEachLine(const std::string& posix, size_t length, Each each) {
  dos::TextFile text;
  // A source that cannot be opened yields no lines, so the counts stay 0 and the notes empty.
  if (posix.empty() || text.TryOpen(posix) != 0) return;
  while (!text.AtEnd()) each(text.ReadLine(length));
  text.Close();
}

// Covers LIDX.DEF only; the lines of DIR.CAT are not counted.
SourceCount HurmoldCount(const StepView& step) {
  SourceCount count{0, std::vector<uint64_t>(std::size(kLidxReasons))};
  ForEachLine(step.Posix(WithBackslash(step.arg(0)) + "LIDX.DEF"), kLidxLineLength,
              [&](const std::string& line) {
                ++count.read;
                if (LidxDirectory(line).empty()) ++count.passed_over[kEmptyLine];
              });
  return count;
}

// The area of LIDX.DEF's line n is area n, as the plan numbers them.
std::vector<AreaNote> HurmoldMissingAreas(const StepView& step) {
  std::vector<AreaNote> notes;
  int area = 0;
  ForEachLine(
      step.Posix(WithBackslash(step.arg(0)) + "LIDX.DEF"), kLidxLineLength, [&](const std::string& line) {
        const std::string directory = LidxDirectory(line);
        ++area;
        if (directory.empty()) return;
        const dos::LinuxPath where = dos::LocateOnLinux(RemoveBackslash(directory), step.installation.drives);
        if (where.state != dos::PathState::kExists)
          notes.push_back({area, RemoveBackslash(directory) + " (" + where.text + ")"});
      });
  return notes;
}

std::vector<TargetFile> GrintalTargets(const StepView& step) {
  std::vector<TargetFile> targets;
  std::set<std::string> seen;
  ForEachLine(step.Posix(step.arg(0)), kMasterLineLength, [&](const std::string& text) {
    MasterDirectoryLine line = SplitMasterDirectoryLine(text);
    if (IsBookkeepingLine(line)) return;
    std::string path = TargetFileList(step.installation.config, line.category).path;
    // Many lines may lead to one list, which is named once, at its first line. The set keeps its
    // own copy, so path can be moved from afterwards.
    if (seen.insert(path).second) targets.push_back({std::move(path), TargetUse::kExtended});
  });
  return targets;
}

SourceCount GrintalCount(const StepView& step) {
  SourceCount count{0, std::vector<uint64_t>(std::size(kGrintalReasons))};
  ForEachLine(step.Posix(step.arg(0)), kMasterLineLength, [&](const std::string& text) {
    ++count.read;
    // The same test as in GrintalTargets, so a line counted here adds no target there.
    if (IsBookkeepingLine(SplitMasterDirectoryLine(text))) ++count.passed_over[kBookkeeping];
  });
  return count;
}

}  // namespace

const Converter kDemprif = {
    .name = "demprif",
    .reads = "Remote Access file areas",
    .synopsis = "demprif <folder of FILES.RA>",
    .clauses = kDemprifClauses,
    .asks_description_column = true,
    .sources = [](std::span<const std::string> args) { return InFolder(args, {"FILES.RA"}); },
    .argument_problems = NoArgumentProblems,
    .targets = DemprifTargets,
    .count = DemprifCount,
    .missing_areas = DemprifMissingAreas,
    .folders = [](const StepView& step) { return AreaDirectories(step.installation.config, kRaAreaFolders); },
};

// Only the two tables in the system folder are written, no file lists, hence no area folders to
// name.
const Converter kHurmold = {
    .name = "hurmold",
    .reads = "RBBS-PC LIDX.DEF with DIR.CAT",
    .synopsis = "hurmold <folder of LIDX.DEF and DIR.CAT>",
    .clauses = kHurmoldClauses,
    .sources =
        [](std::span<const std::string> args) {
          return InFolder(args, {"LIDX.DEF", "DIR.CAT"});
        },
    .argument_problems = NoArgumentProblems,
    .targets = FileAreaTables,
    .count = HurmoldCount,
    .missing_areas = HurmoldMissingAreas,
    .folders = nullptr,
};

const Converter kGrintal = {
    .name = "grintal",
    .reads = "RBBS-PC master directory",
    .synopsis = "grintal <master directory>",
    .clauses = kGrintalClauses,
    .sources = [](std::span<const std::string> args) { return std::vector<SourceFile>{{args[0]}}; },
    .argument_problems = NoArgumentProblems,
    .targets = GrintalTargets,
    .count = GrintalCount,
    .missing_areas = nullptr,
    .folders = [](const StepView& step) { return AreaDirectories(step.installation.config); },
};

}  // namespace qlx
