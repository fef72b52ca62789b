#include "common/startup.h"

#include "common/diagnostics.h"
#include "common/installation.h"
#include "common/program.h"
#include "common/routines.h"
#include "platform/console.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/number.h"
#include "platform/system.h"

namespace qlx {

std::string SystemPath;
uint8_t NodeNumber = 1;
std::array<unsigned char, kSystemConfigSize> SystemConfig{};
std::string SystemConfigFile;

uint8_t NodeNumberFrom(std::string_view text) {
  std::optional<int32_t> n = dos::ParseNumber(text);
  if (!n || *n < 1) return 1;
  if (*n > 250) return 250;
  return static_cast<uint8_t>(*n);
}

bool CutBackToSystemFolder(std::string_view name) { return NamesNoFile(SystemPath, name); }

namespace {

// How QLX led to the system folder, for the operator's note.
std::string QlxSetting() {
  const std::string qlx = dos::GetEnv("QLX");
  return qlx.empty() ? "QLX is not set" : "QLX=" + qlx;
}

// Where the system folder leads on Linux, from its path as the operator
// gave it (SystemPath is upper-cased, a spelling the disk may not hold).
dos::LinuxPath SystemFolderOnLinux() {
  std::string given = dos::GetEnv("QLX");
  if (given.empty()) given = dos::CurrentDirectory();
  return dos::LocateOnLinux(Cut255(given));
}

// Why the system folder named no configuration, told from where its path
// leads on Linux and with what to do about it.
std::string WhySystemFolderFails() {
  const dos::LinuxPath where = SystemFolderOnLinux();
  switch (where.state) {
    case dos::PathState::kDriveUnmapped:
      return "system folder not found: " + where.text + " (" + QlxSetting() + ")";
    case dos::PathState::kNoDosName:
      return "system folder not reachable: " + where.text + " (" + QlxSetting() + ")";
    default:
      return "system folder not found: " + where.text + " (" + QlxSetting() +
             "); set QLX to the Quilex system folder";
  }
}

std::string WhyNoConfigFile(const std::string& name) {
  if (CutBackToSystemFolder(name))
    return "CONFIG.QLX not found: the system path leaves no room for the file's name in 255 characters: " +
           dos::WithLinuxPath(SystemPath);
  if (SearchError != dos::kFileNotFound && SearchError != dos::kNoMoreFiles)
    return NotFound("CONFIG.QLX", name, SearchError);
  const std::string folder = SystemFolderOnLinux().text;
  if (dos::GetEnv("QLX").empty())
    return "CONFIG.QLX not found in " + folder +
           ", the current folder (QLX is not set); set QLX to the Quilex system folder, or run from it";
  return "CONFIG.QLX not found in " + folder + " (" + QlxSetting() +
         "); set QLX to the Quilex system folder, the one that holds CONFIG.QLX";
}

}  // namespace

void ReadSystemConfig() {
  SystemPath = SystemPathFrom(dos::GetEnv("QLX"), dos::CurrentDirectory());
  NodeNumber = NodeNumberFrom(dos::GetEnv("TASK"));
  std::string node_switch = FindSwitch(kNodeSwitch);
  if (!node_switch.empty()) NodeNumber = NodeNumberFrom(node_switch);

  std::string name = ConfigFileName("CONFIG");
  if (!FileExists(name) || CutBackToSystemFolder(name)) {
    if (SearchError == dos::kPathNotFound) {
      Say("System Path Invalid.");
      Say("Please Change QLX Environment Variable.");
      ReportNothingConverted(WhySystemFolderFails());
    } else {
      Say("CONFIG.QLX not found");
      Say("Use CONFIG.EXE to Create it");
      ReportNothingConverted(WhyNoConfigFile(name));
    }
    dos::Halt(1);
  }

  dos::RecordReader<std::array<unsigned char, kSystemConfigSize>> config;
  // Another node may hold the file for a moment: wait it out, but only that.
  config.Open(name, {dos::kWithoutLimit, 500});
  config.Read(SystemConfig);
  config.Close();
  SystemConfigFile = name;
}

void CommonStartUp() {
  // The 80x25 text mode, direct writes off and attribute 7 are what a Linux
  // console already gives; nothing to switch.
  ReadSystemConfig();
}

}  // namespace qlx
