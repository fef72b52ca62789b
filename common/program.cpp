#include "common/program.h"

#include <string>

#include "common/startup.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {

void Say(std::string_view text) {
  std::string line(kBullet);
  line += text;
  dos::ConsoleWriteLine(line);
}

void SayUsage(std::initializer_list<std::string_view> format_lines) {
  dos::ConsoleWriteLine("Invalid Command Line Format.");
  dos::ConsoleWriteLine("Format...");
  for (std::string_view line : format_lines) dos::ConsoleWriteLine(line);
}

int RunProgram(int argc, char** argv, int (*main_routine)()) {
  dos::InitPlatform(argc, argv);
  CommonStartUp();
  dos::Halt(main_routine());
}

}  // namespace qlx
