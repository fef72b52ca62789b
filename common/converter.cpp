#include "common/converter.h"

#include "platform/dir.h"

namespace qlx {

std::string StepView::Posix(std::string_view path) const {
  std::string posix;
  return dos::ResolvePath(path, posix, installation.drives) == 0 ? posix : std::string();
}

uint64_t SourceCount::PassedOverTotal() const {
  uint64_t total = 0;
  for (uint64_t n : passed_over) total += n;
  return total;
}

std::vector<std::string> NoArgumentProblems(std::span<const std::string>) { return {}; }

}  // namespace qlx
