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

void ReadSystemConfig() {
  SystemPath = SystemPathFrom(dos::GetEnv("QLX"), dos::CurrentDirectory());
  NodeNumber = NodeNumberFrom(dos::GetEnv("TASK"));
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
