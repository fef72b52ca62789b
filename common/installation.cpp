#include "common/installation.h"

#include "common/routines.h"

namespace qlx {

std::string SystemPathFrom(std::string_view qlx, std::string_view current_directory) {
  std::string path = Cut255(std::string(qlx));
  if (path.empty()) path = Cut255(std::string(current_directory));
  return AddBackslash(UpperText(path));
}

std::optional<uint8_t> NodeOfConfigName(std::string_view upper_name, std::string_view name) {
  if (!upper_name.starts_with(name) || upper_name.substr(name.size(), 1) != ".") return std::nullopt;
  const std::string_view digits = upper_name.substr(name.size() + 1);
  if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  const int node = std::stoi(std::string(digits));
  if (node < 1 || node > 250 || NumberText(node) != digits) return std::nullopt;
  return static_cast<uint8_t>(node);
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
