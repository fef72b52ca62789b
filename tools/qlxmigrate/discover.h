// qlxmigrate plan: finds every source the eleven converters read in the
// old board's folders and writes the plan that converts them.
#pragma once

#include <string>
#include <vector>

namespace qlxmigrate {

// The plan's text for the folders (which must exist); `notes` gets what the
// operator should know beyond the plan (nothing found, folders unreadable).
// The plan is node `node`'s (TASK empty for node 1): its targets are those
// of the configuration that node reads.
std::string MakePlan(const std::vector<std::string>& folders, int node, std::vector<std::string>& notes);

}  // namespace qlxmigrate
