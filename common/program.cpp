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

// Answers --help or --version given as the only argument; false for any
// other command line, which keeps its meaning for the program.
bool AnswerOperatorOption(const ProgramInfo& program) {
  if (dos::ParamCount() != 1) return false;
  const std::string option = dos::ParamStr(1);
  const std::string name(program.name);
  if (option == "--help") {
    SayLines(program.usage);
    dos::ConsoleWriteLine("See man " + name + "(1).");
    return true;
  }
  if (option == "--version") {
    dos::ConsoleWriteLine(name + " (" QLX_PACKAGE_NAME ") " QLX_PACKAGE_VERSION);
    return true;
  }
  return false;
}

}  // namespace

void Say(std::string_view text) {
  dos::ConsoleWrite(kBullet);
  dos::ConsoleWriteLine(text);
}

void Say(std::string_view text, int32_t number) { ProgressLine(text).Say(number); }

ProgressLine::ProgressLine(std::string_view text)
    : line_(dos::Cp437ToUtf8(std::string(kBullet) + std::string(text))), text_size_(line_.size()) {
  line_.append(11, ' ');  // a 32-bit number's longest text
}

void ProgressLine::Say(int32_t number) {
  // Digits are the same in code page 437 and UTF-8.
  char* digits = line_.data() + text_size_;
  std::to_chars_result end = std::to_chars(digits, line_.data() + line_.size(), number);
  dos::ConsoleWriteUtf8Line(std::string_view(line_.data(), static_cast<size_t>(end.ptr - line_.data())));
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
  if (AnswerOperatorOption(program)) dos::Halt(0);
  CommonStartUp();
  dos::Halt(main_routine());
}

}  // namespace qlx
