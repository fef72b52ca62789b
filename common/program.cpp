#include "common/program.h"

#include <charconv>
#include <string>

#include "common/diagnostics.h"
#include "common/startup.h"
#include "platform/console.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {
namespace {

// What --help adds to the usage lines for an operator on Linux: where the
// program looks, and the tool that runs a whole board.
constexpr std::string_view kHelpOnLinux[] = {
    "",
    "Environment:",
    "  QLX          the Quilex system folder, the one with CONFIG.QLX (unset: the current folder)",
    "  QLX_DRIVE_C  the Linux folder of DOS drive C: (QLX_DRIVE_D for D:, and so on)",
    "  TASK         the node number, 1 to 250 (its CONFIG.<node> is read before CONFIG.QLX)",
    "A whole board in one go: qlxmigrate(1).",
};

// Answers --help or --version given as the only argument; false for any
// other command line, which keeps its meaning for the program.
bool AnswerOperatorOption(const ProgramInfo& program) {
  if (dos::ParamCount() != 1) return false;
  const std::string option = dos::ParamStr(1);
  const std::string name(program.name);
  if (option == "--help") {
    SayLines(program.usage);
    SayLines(kHelpOnLinux);
    dos::ConsoleWriteLine("See man " + name + "(1).");
    return true;
  }
  if (option == "--version") {
    dos::ConsoleWriteLine(VersionLine(name));
    return true;
  }
  return false;
}

}  // namespace

std::string VersionLine(std::string_view name) {
  return std::string(name) + " (" QLX_PACKAGE_NAME ") " QLX_PACKAGE_VERSION;
}

void Say(std::string_view text) {
  dos::ConsoleWrite(kBullet);
  dos::ConsoleWriteLine(text);
}

ProgressLine::ProgressLine(std::string_view text) : lines_(std::string(kBullet) + std::string(text)) {}

void ProgressLine::Say(int32_t number) {
  // Twelve characters are enough for any int32_t: the longest, -2147483648, takes 11. to_chars
  // writes no terminator, so the length comes from its end pointer.
  char digits[12];
  std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  lines_.Write(std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
}

void SayLines(std::span<const std::string_view> lines) {
  for (std::string_view line : lines) dos::ConsoleWriteLine(line);
}

void SayUsage(std::span<const std::string_view> usage) {
  dos::ConsoleWriteLine("Invalid Command Line Format.");
  SayLines(usage);
}

void RunProgram(int argc, char** argv, const ProgramInfo& program, int (*main_routine)()) {
  dos::InitPlatform(argc, argv);
  SetProgramName(program.name);
  // Halt must not return, or start-up would follow the answer.
  if (AnswerOperatorOption(program)) dos::Halt(0);
  CommonStartUp();
  dos::Halt(main_routine());
}

}  // namespace qlx
