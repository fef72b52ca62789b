/*
 * Describes three text list converters as tables of functions that check the arguments, name
 * sources, targets and folders, and count the lines of the source list. The helpers share one
 * argument order: the list's folder, the area, then an optional third that is a description column
 * for two converters and a files folder for SULPADE. Counting goes through CountTextListEntries,
 * which reads the list and looks names up but writes nothing.
 */
#include "filelists/converters.h"

#include "common/config.h"
#include "common/routines.h"
#include "filelists/file_list.h"
#include "filelists/list_programs.h"

namespace qlx {

namespace {

std::vector<std::string> AreaProblems(std::span<const std::string> args) {
  std::vector<std::string> problems;
  // A missing area is no problem here; the size test also keeps args[1] in range.
  if (args.size() >= 2 && !ReadAreaNumber(args[1]))
    problems.push_back("the area number \"" + args[1] + "\" is none of 1-400");
  return problems;
}

std::vector<std::string> AreaAndColumnProblems(std::span<const std::string> args) {
  std::vector<std::string> problems = AreaProblems(args);
  // AreaProblems has run first, so a bad area and a bad column are both reported, in that order.
  if (args.size() == 3 && !ReadDescriptionColumn(args[2]))
    problems.push_back("the description column \"" + args[2] + "\" is none of 14-60");
  return problems;
}

// Without a readable area the result is empty, so FileListName gets no made-up number.
std::vector<TargetFile> AreaList(const StepView& step) {
  std::optional<uint16_t> area = step.args.size() >= 2 ? ReadAreaNumber(step.arg(1)) : std::nullopt;
  if (!area) return {};
  return {{FileListName(step.installation.config, *area)}};
}

// The folder a list's files are looked up in, as a Linux folder text.
std::string FilesFolder(const StepView& step, std::string_view folder) {
  std::string posix = step.Posix(RemoveBackslash(folder));
  // An empty text stays empty: a slash added to it would name the root folder.
  return posix.empty() ? posix : posix + "/";
}

// A column that is absent or unreadable falls back to kFilesBbsDescriptionStart.
SourceCount CountFilesBbs(const StepView& step, bool keep_missing) {
  std::optional<uint8_t> typed = step.args.size() == 3 ? ReadDescriptionColumn(step.arg(2)) : std::nullopt;
  const uint8_t column = typed.value_or(kFilesBbsDescriptionStart);
  return CountTextListEntries(step.Posix(WithBackslash(step.arg(0)) + "FILES.BBS"),
                              FilesFolder(step, step.arg(0)), column, keep_missing);
}

// The result refers into `args` and lives no longer than those strings. With two arguments the
// files are looked for beside the list.
const std::string& SulpadeFiles(std::span<const std::string> args) {
  return args.size() == 3 ? args[2] : args[0];
}

SourceCount CountSfFiles(const StepView& step) {
  return CountTextListEntries(step.Posix(WithBackslash(step.arg(0)) + "SFFILES.BBS"),
                              FilesFolder(step, SulpadeFiles(step.args)), kSfFilesDescriptionStart, false);
}

std::vector<SourceFile> FilesBbsSources(std::span<const std::string> args) {
  return {{WithBackslash(args[0]) + "FILES.BBS"}};
}

// PAXTILE and NEBROFT differ only in what becomes of a listed file that
// is not there.
constexpr Converter ListConverter(std::string_view name, std::string_view reads, std::string_view synopsis,
                                  std::span<const ClauseShape> clauses,
                                  SourceCount (*count)(const StepView&)) {
  return {
      .name = name,
      .reads = reads,
      .synopsis = synopsis,
      .least_arguments = 2,
      .most_arguments = 3,
      .clauses = clauses,
      .sources = FilesBbsSources,
      .argument_problems = AreaAndColumnProblems,
      .targets = AreaList,
      .count = count,
      .missing_areas = nullptr,
      .folders = [](const StepView& step) { return AreaDirectories(step.installation.config); },
  };
}

}  // namespace

const Converter kPaxtile =
    ListConverter("paxtile", "file list", "paxtile <folder of FILES.BBS> <area 1-400> [<column 14-60>]",
                  kFileListClauses, [](const StepView& step) { return CountFilesBbs(step, false); });

// The `true` belongs with kOfflineListClauses: it makes the count hold one passed-over number,
// matching that clause's single reason, where `false` gives two.
const Converter kNebroft = ListConverter(
    "nebroft", "file list of offline files", "nebroft <folder of FILES.BBS> <area 1-400> [<column 14-60>]",
    kOfflineListClauses, [](const StepView& step) { return CountFilesBbs(step, true); });

// The third argument is a folder, so AreaProblems stands here without the column test, which would
// judge that folder as a number.
const Converter kSulpade = {
    .name = "sulpade",
    .reads = "Spitfire file list",
    .synopsis = "sulpade <folder of SFFILES.BBS> <area 1-400> [<files folder>]",
    .least_arguments = 2,
    .most_arguments = 3,
    .clauses = kFileListClauses,
    .sources =
        [](std::span<const std::string> args) {
          std::vector<SourceFile> sources = {{WithBackslash(args[0]) + "SFFILES.BBS"}};
          if (args.size() == 3) sources.push_back({args[2], true});
          return sources;
        },
    .argument_problems = AreaProblems,
    .targets = AreaList,
    .count = CountSfFiles,
    .missing_areas = nullptr,
    .folders = [](const StepView& step) { return AreaDirectories(step.installation.config); },
};

}  // namespace qlx
