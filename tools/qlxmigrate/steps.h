// What each step of a plan reads and writes, known before it runs: asked
// of the converter's own description (common/converter.h), with the
// installation the plan's values find, so a plan is checked against what
// the programs will really do.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/converter.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"

namespace qlxmigrate {

struct Source {
  std::string text;   // as the converter names it (DOS or Linux)
  std::string posix;  // empty when it does not resolve
  bool folder = false;
};

struct Target {
  std::string text;   // the converter's own name of the file
  std::string posix;  // empty when a folder on the way is missing
  qlx::TargetUse use = qlx::TargetUse::kReplaced;
  // Where the converter makes it: posix, or the deepest folder on the way
  // that exists and the rest as the text spells it (the converter makes
  // the folders so); empty when not even the drive resolves.
  std::string planned;
};

struct StepFiles {
  std::vector<Source> sources;
  std::vector<Target> targets;  // empty when no configuration was read
  // The folders it makes where missing, as Target::planned says them.
  std::vector<std::string> folders;
  std::vector<std::string> problems;  // in the step's arguments
};

// The step's converter; null for a program that is none.
const qlx::Converter* ConverterOf(const Step& step);

// The sources and targets of a step.
StepFiles FilesOf(const Step& step, const InstallationState& installation);

// The first clause of the step's summary as its sources make it.
qlx::SourceCount CountSources(const Step& step, const InstallationState& installation);

// The first argument that holds the node switch, which the converter takes
// for it whatever else the argument is: its index in the words and where
// the switch stands in it; nothing when none does.
struct NodeSwitch {
  size_t word = 0, at = 0;
};
std::optional<NodeSwitch> NodeSwitchIn(const std::vector<std::string>& words);

// The areas the step will pass over because their folders are missing.
std::vector<qlx::AreaNote> MissingAreas(const Step& step, const InstallationState& installation);

}  // namespace qlxmigrate
