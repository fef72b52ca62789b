// A Quilex installation as the converters find it, and where its DOS paths
// lead on this machine. Everything is found from values handed in (QLX's,
// TASK's, a drive map): nothing of the converters' own state is set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/installation.h"
#include "platform/drives.h"

namespace qlx::records {

// A DOS (or Linux) directory text as this machine sees it, through the
// platform's own resolution (drive letters by the map, any case).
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
DirectoryState ResolveDirectory(std::string_view text, const dos::DriveMap& drives);
// With the drives of this process's environment (qlxcheck, qlxdump).
DirectoryState ResolveDirectory(std::string_view text);

// The Linux path of a DOS path, resolved as an open would; empty when a
// directory on the way is missing.
std::string PosixPath(std::string_view dos_path, const dos::DriveMap& drives);
std::string PosixPath(std::string_view dos_path);

// Reads a configuration record: false with the reason when the file is no
// regular file, cannot be read or holds fewer than its 6144 bytes (a
// longer one has its tail ignored, as at start-up). The one reader of
// CONFIG.QLX in the tools.
bool ReadConfigRecord(const std::string& posix_path, ConfigRecord& config, std::string& error);

// The values a converter's environment would hold.
struct Place {
  std::string qlx;   // QLX (empty: the current directory)
  std::string task;  // TASK (empty: node 1)
  dos::DriveMap drives;
};
// This process's own: QLX (or `directory`), TASK and the drives.
Place PlaceOfEnvironment(const std::optional<std::string>& directory = std::nullopt);

struct Installation : qlx::Installation {
  std::string config_posix;  // where config_file lies on Linux
};

// The system directory, the node, the configuration file the node reads
// (CONFIG.<node> where it exists, else CONFIG.QLX in the current folder,
// else the system folder's) and its record: the start-up's rules, without
// its ways of ending the run. The fields found stay filled when it fails,
// with the reason.
bool FindInstallation(const Place& place, Installation& installation, std::string& error);
bool FindInstallation(const std::optional<std::string>& directory, Installation& installation,
                      std::string& error);

}  // namespace qlx::records
