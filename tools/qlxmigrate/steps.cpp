/*
 * Tells what a plan's step will read and write by asking its converter's description instead of
 * running it. The program name finds the converter, the argument count is checked, and only then
 * do the description's functions see the arguments. The DOS names they return are resolved to
 * Linux paths through the installation.
 */
#include "tools/qlxmigrate/steps.h"

#include <span>

#include "common/routines.h"
#include "tools/records/converters.h"

namespace qlxmigrate {

namespace {

// Leaves out words[0], the program, so the step needs at least that word. The span points into the
// step and must not outlive it.
std::span<const std::string> Arguments(const Step& step) {
  return std::span<const std::string>(step.words).subspan(1);
}

bool TakesItsArguments(const qlx::Converter& c, const Step& step) {
  const size_t n = step.words.size() - 1;
  return n >= c.least_arguments && n <= c.most_arguments;
}

// From 0 to 1 gives "takes 0 to 1 argument": the plural follows the upper limit.
std::string ArgumentCountProblem(const qlx::Converter& c) {
  const std::string count =
      c.least_arguments == c.most_arguments
          ? std::to_string(c.least_arguments)
          : std::to_string(c.least_arguments) + " to " + std::to_string(c.most_arguments);
  return std::string(c.name) + " takes " + count + " argument" + (c.most_arguments == 1 ? "" : "s") + ": " +
         std::string(c.synopsis);
}

// The deepest part of the text that resolves, and the rest as spelled.
std::string PlannedPath(std::string_view text, const InstallationState& installation) {
  // If C:\QLX is the longest part of C:\QLX\NEW\A.DAT that resolves, `rest` grows to "/A.DAT",
  // then "/NEW/A.DAT", and is appended to the path of C:\QLX.
  std::string rest;
  for (;;) {
    if (std::string posix = PosixPath(text, installation); !posix.empty()) return posix + rest;
    const size_t cut = text.find_last_of("\\/");
    // Nothing is left to cut once the separator is missing, leads the text or follows the drive's
    // colon.
    if (cut == std::string_view::npos || cut == 0 || text[cut - 1] == ':') return {};
    rest = "/" + std::string(text.substr(cut + 1)) + rest;
    text = text.substr(0, cut);
  }
}

}  // namespace

const qlx::Converter* ConverterOf(const Step& step) { return qlx::records::FindConverter(step.program()); }

StepFiles FilesOf(const Step& step, const InstallationState& installation) {
  StepFiles f;
  const qlx::Converter* c = ConverterOf(step);
  if (c == nullptr) return f;
  if (!TakesItsArguments(*c, step)) {
    f.problems.push_back(ArgumentCountProblem(*c));
    return f;
  }
  const std::span<const std::string> args = Arguments(step);
  f.problems = c->argument_problems(args);
  for (qlx::SourceFile& s : c->sources(args)) {
    // The path is taken before `text` is moved from. A folder loses its trailing backslash for the
    // lookup but keeps its spelling in `text`.
    std::string posix = PosixPath(s.folder ? qlx::RemoveBackslash(s.text) : s.text, installation);
    f.sources.push_back({std::move(s.text), std::move(posix), s.folder});
  }
  // Targets depend on the configuration; without it the sources and problems are still returned.
  if (!installation.config_read) return f;
  const qlx::StepView view{args, installation.found};
  for (qlx::TargetFile& t : c->targets(view)) {
    std::string posix = PosixPath(t.text, installation);
    std::string planned = posix.empty() ? PlannedPath(t.text, installation) : posix;
    f.targets.push_back({std::move(t.text), std::move(posix), t.use, std::move(planned)});
  }
  if (c->folders != nullptr)
    for (const std::string& folder : c->folders(view))
      if (std::string planned = PlannedPath(folder, installation); !planned.empty())
        f.folders.push_back(planned);
  return f;
}

qlx::SourceCount CountSources(const Step& step, const InstallationState& installation) {
  const qlx::Converter* c = ConverterOf(step);
  if (c == nullptr || !TakesItsArguments(*c, step)) return {};
  return c->count(qlx::StepView{Arguments(step), installation.found});
}

// Starts at 1 to pass over the program's name.
std::optional<NodeSwitch> NodeSwitchIn(const std::vector<std::string>& words) {
  for (size_t i = 1; i < words.size(); ++i)
    if (const size_t at = qlx::SwitchPosition(words[i], qlx::kNodeSwitch); at != std::string::npos)
      return NodeSwitch{i, at};
  return std::nullopt;
}

// An empty list can also mean that the converter has no such check or that the argument count is
// wrong.
std::vector<qlx::AreaNote> MissingAreas(const Step& step, const InstallationState& installation) {
  const qlx::Converter* c = ConverterOf(step);
  if (c == nullptr || c->missing_areas == nullptr || !TakesItsArguments(*c, step)) return {};
  return c->missing_areas(qlx::StepView{Arguments(step), installation.found});
}

}  // namespace qlxmigrate
