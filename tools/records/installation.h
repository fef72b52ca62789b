// A Quilex installation as the converters find it, and where its DOS paths
// lead on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"

namespace qlx::records {

// A DOS (or Linux) directory text as this machine sees it, through the
// platform's own resolution (drive letters by QLX_DRIVE_<L>, any case).
struct DirectoryState {
  std::string text;     // as the configuration holds it
  std::string posix;    // the Linux path it resolves to; empty if none
  int error = 0;        // the DOS error of the resolution (3: path not found)
  bool exists = false;  // an existing directory
  bool writable = false;
  // Where a text that does not resolve stops, as the converters say it:
  // "<folder>: no <name>", "drive C: is not mapped: set QLX_DRIVE_C" ...
  std::string where;
  bool drive_unmapped = false;
};
DirectoryState ResolveDirectory(std::string_view text);

// The Linux path of a DOS path, resolved as an open would; empty when a
// directory on the way is missing.
std::string PosixPath(std::string_view dos_path);

// Reads a configuration record: false with the reason when the file cannot
// be read or holds fewer than its 6144 bytes (a longer one has its tail
// ignored, as at start-up).
bool ReadConfigRecord(const std::string& posix_path, ConfigRecord& config, std::string& error);

struct Installation {
  std::string system_path;  // upper case, ending in a backslash
  std::string config_name;  // the configuration file read (DOS text)
  std::string config_posix;
  ConfigRecord config{};
};

// The system directory from `directory`, else QLX, else the current
// directory; the node from TASK; CONFIG.<node> where it exists, else
// CONFIG.QLX: the start-up's rules, without its ways of ending the run.
// False with the reason when the configuration cannot be read.
bool FindInstallation(const std::optional<std::string>& directory, Installation& installation,
                      std::string& error);

}  // namespace qlx::records
