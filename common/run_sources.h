// The files a run reads, known by what they are on disk, against which its
// targets are checked before anything is written: a target created,
// emptied or extended while it is also being read would destroy the very
// data the run converts, whatever spelling, letter case or link of either
// kind made the two names meet.
#pragma once

#include <set>
#include <string_view>

#include "platform/dir.h"

namespace qlx {

// The exit code of a run refused because a target is one of its sources.
inline constexpr int kTargetIsSourceExit = 1;

class RunSources {
 public:
  // Holds the configuration file read at start-up from the outset.
  RunSources();

  // Adds a source of the run; true when it exists. A source that is not
  // there is passed over: no target can be it. A special file (a FIFO, a
  // device) ends the run with error 5, before anything is written.
  bool Add(std::string_view path);

  // True when the target names an existing file that is one of the sources.
  bool Holds(std::string_view target) const;

  // Ends the run, printing "■ Target file is the source: " and the target,
  // with exit code kTargetIsSourceExit when the target is one of the
  // sources; returns otherwise.
  void CheckTarget(std::string_view target) const;

 private:
  std::set<dos::FileId> files_;
};

}  // namespace qlx
