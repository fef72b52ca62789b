/*
 * Keeps the on-disk identities of a run's sources and stops the run when a target shares one.
 * Start-up must have set SystemConfigFile before construction, and the sources must be added
 * before CheckTarget is called.
 */
#include "common/run_sources.h"

#include <string>

#include "common/diagnostics.h"
#include "common/program.h"
#include "common/routines.h"
#include "common/startup.h"
#include "platform/error.h"

namespace qlx {

RunSources::RunSources() { Add(SystemConfigFile); }

bool RunSources::Add(std::string_view path) {
  dos::FileId id;
  if (path.empty()) return false;
  RefuseSpecialSource(path);
  if (!dos::IdentifyFile(path, id)) return false;
  files_.insert(id);
  return true;
}

bool RunSources::Holds(std::string_view target) const {
  dos::FileId id;
  // A target that cannot be identified, such as one not yet created, passes.
  return dos::IdentifyFile(target, id) && files_.contains(id);
}

void RunSources::CheckTarget(std::string_view target) const {
  if (!Holds(target)) return;
  Say("Target file is the source: " + std::string(target));
  ReportNothingConverted("target is the source: " + dos::WithLinuxPath(target));
  dos::Halt(kTargetIsSourceExit);
}

}  // namespace qlx
