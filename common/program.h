// The frame of every program: platform set-up, the operator's --help and
// --version, CommonStartUp, then the program's main routine, whose result
// is the exit code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace qlx {

// What the frame tells of a program. The usage lines are those the program
// shows, after its complaint, on a wrong command line; --help shows them
// too, so each program writes them once.
struct ProgramInfo {
  std::string_view name;                    // that of its manual page, section 1
  std::span<const std::string_view> usage;  // code page 437, as written to the console
};

// "--help" or "--version" as the only argument is answered on stdout with
// exit code 0, before CONFIG.QLX is looked for or any file is touched;
// every other command line goes to the main routine.
[[noreturn]] void RunProgram(int argc, char** argv, const ProgramInfo& program, int (*main_routine)());

// "<name> (<package>) <version>": what --version shows, for the tools too.
std::string VersionLine(std::string_view name);

// "■ " followed by the text: the form of most console messages. A few of
// JASPRIM's follow the sign with no blank. (The usage tables, constant
// texts, spell the sign out as "\xFE".)
inline constexpr char kBulletSign = '\xFE';
inline constexpr std::string_view kBullet = "\xFE ";
void Say(std::string_view text);  // kBullet + text, with a line end
// kBullet + text + a number's decimal text, with a line end, said again
// and again with another number: the text is transcoded for the console
// once, each line adds the digits to it.
class ProgressLine {
 public:
  explicit ProgressLine(std::string_view text);
  void Say(int32_t number);

 private:
  dos::ConsoleLines lines_;  // kBullet + text
};

// Each line with a line end.
void SayLines(std::span<const std::string_view> lines);

// The file converters' refusal of a wrong command line:
// "Invalid Command Line Format." and then the usage lines.
void SayUsage(std::span<const std::string_view> usage);

}  // namespace qlx
