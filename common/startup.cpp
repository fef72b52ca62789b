#include "common/startup.h"

#include "common/diagnostics.h"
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

// A system path so long that the 255-character cut leaves no room for the
// file's name yields the system folder itself (or a part of its path),
// which names no configuration file.
bool CutBackToSystemFolder(std::string_view name) { return SystemPath.starts_with(name); }

void SetSystemPathAndNode(std::string_view system) {
  SystemPath = Cut255(std::string(system));
  if (SystemPath.empty()) SystemPath = Cut255(dos::CurrentDirectory());
  SystemPath = AddBackslash(UpperText(SystemPath));

  NodeNumber = 1;
  std::string task = dos::GetEnv("TASK");
  if (!task.empty()) NodeNumber = NodeNumberFrom(task);
}

void ReadSystemConfig() {
  SetSystemPathAndNode(dos::GetEnv("QLX"));
  std::string node_switch = FindSwitch("-N");
  if (!node_switch.empty()) NodeNumber = NodeNumberFrom(node_switch);

  std::string name = ConfigFileName("CONFIG");
  if (!FileExists(name) || CutBackToSystemFolder(name)) {
    const std::string unset = dos::GetEnv("QLX").empty() ? ", QLX is not set" : "";
    if (SearchError == dos::kPathNotFound) {
      Say("System Path Invalid.");
      Say("Please Change QLX Environment Variable.");
      ReportNothingConverted(NotFound("system folder", SystemPath, SearchError) + unset);
    } else {
      Say("CONFIG.QLX not found");
      Say("Use CONFIG.EXE to Create it");
      if (CutBackToSystemFolder(name))
        ReportNothingConverted(
            "CONFIG.QLX not found: the system path leaves no room for the file's name "
            "in 255 characters: " +
            dos::WithLinuxPath(SystemPath));
      else ReportNothingConverted(NotFound("CONFIG.QLX", name, SearchError) + unset);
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
