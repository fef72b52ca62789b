#include "common/installation.h"

#include "common/routines.h"

namespace qlx {

std::string SystemPathFrom(std::string_view qlx, std::string_view current_directory) {
  std::string path = Cut255(std::string(qlx));
  if (path.empty()) path = Cut255(std::string(current_directory));
  return AddBackslash(UpperText(path));
}

bool NamesNoFile(std::string_view system_path, std::string_view name) {
  return system_path.starts_with(name);
}

std::string ConfigFileName(std::string_view system_path, uint8_t node, std::string_view name,
                           const FileExistsRule& exists) {
  std::string a = Cut255(std::string(system_path) + std::string(name) + "." + NumberText(node));
  if (!NamesNoFile(system_path, a) && exists(a)) return a;
  std::string b = Cut255(std::string(name) + ".QLX");
  if (exists(b)) return b;
  return Cut255(std::string(system_path) + std::string(name) + ".QLX");
}

}  // namespace qlx
