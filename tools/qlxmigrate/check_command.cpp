// qlxmigrate check: the plan's check, and what stands in the way of a run.
#include <iostream>

#include "platform/system.h"
#include "tools/qlxmigrate/check.h"
#include "tools/qlxmigrate/confine.h"
#include "tools/qlxmigrate/lock.h"
#include "tools/qlxmigrate/status.h"

namespace qlxmigrate {

// The flush hands the text over at once, so that it stands before whatever the process writes by
// other means afterwards.
void PrintCheck(const CheckResult& c) {
  for (const std::string& f : c.facts) std::cout << "  " << f << "\n";
  for (const std::string& n : c.notes) std::cout << "  note: " << n << "\n";
  if (!c.problems.empty()) {
    std::cout << c.problems.size() << (c.problems.size() == 1 ? " problem:\n" : " problems:\n");
    for (const std::string& p : c.problems) std::cout << "  " << p << "\n";
  }
  std::cout << std::flush;
}

int CheckCommand(const std::string& plan_path, bool allow_append) {
  Plan plan;
  std::vector<std::string> problems;
  std::string error;
  // Only a plan that cannot be loaded ends here with 2. Problems found while reading the lines of
  // a loaded plan go on to CheckPlan and are listed with the rest.
  if (!LoadPlan(plan_path, plan, problems, error)) {
    std::cerr << "qlxmigrate: " << plan_path << ": " << error << "\n";
    return 2;
  }
  // The system folder is needed before the check, for the restore hint and the lock; with none
  // found, both are skipped.
  const InstallationState found = FindInstallation(PlaceOf(plan));
  const std::string system = found.system.exists ? PlainPath(found.system.posix) : std::string();
  CheckResult c =
      CheckPlan(plan, problems, allow_append,
                system.empty() ? std::string() : NewestToRestore(dos::CurrentDirectory(), system));
  // A holder is a note and no problem, so a sound plan still gives 0 while the installation is in
  // use.
  if (std::optional<Holder> holder = system.empty() ? std::nullopt : CurrentHolder(system))
    c.notes.push_back("the installation is in use by " + Describe(*holder) + ": a run now is refused");
  std::cout << "qlxmigrate check " << plan_path << "\n";
  PrintCheck(c);
  std::cout << (c.problems.empty() ? "ready to run\n" : "not ready: nothing was changed\n");
  return c.problems.empty() ? 0 : 1;
}

}  // namespace qlxmigrate
