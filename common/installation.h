// Where an installation lies and what its configuration says: the values
// that name every file a converter reads and writes. Start-up finds them
// for the converter that runs (SystemPath, NodeNumber, SystemConfig); a
// tool that looks at an installation holds them in one of these and hands
// it to the same rules, so that nothing is set in the process to ask.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"
#include "platform/drives.h"

namespace qlx {

struct Installation {
  std::string system_path;  // upper case, ending in a backslash
  uint8_t node = 1;
  std::string config_file;  // the configuration read, as its DOS text
  ConfigRecord config{};
  dos::DriveMap drives;
};

// The system path that QLX's value gives (empty: the current directory):
// cut to 255 characters, upper case, ending in a backslash.
std::string SystemPathFrom(std::string_view qlx, std::string_view current_directory);

// The configuration file a node reads: the system folder's <name>.<node>
// where it exists, else <name>.QLX in the current folder where that
// exists, else the system folder's <name>.QLX.
using FileExistsRule = std::function<bool(const std::string&)>;
std::string ConfigFileName(std::string_view system_path, uint8_t node, std::string_view name,
                           const FileExistsRule& exists);

// The node whose configuration a file of this name (upper case) is, as
// ConfigFileName names them (CONFIG.1 to CONFIG.250); nothing for any
// other name (CONFIG.QLX, CONFIG.007).
std::optional<uint8_t> NodeOfConfigName(std::string_view upper_name, std::string_view name = "CONFIG");

// A system path so long that the 255-character cut leaves no room for the
// file's name gives the system folder itself (or a part of its path),
// which names no configuration file.
bool NamesNoFile(std::string_view system_path, std::string_view name);

}  // namespace qlx
