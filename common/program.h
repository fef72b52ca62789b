// The frame of every program: platform set-up, CommonStartUp, then the
// program's main routine, whose result is the exit code.
#pragma once

#include <initializer_list>
#include <string_view>

namespace qlx {

int RunProgram(int argc, char** argv, int (*main_routine)());

// "■ " followed by the text: the form of most console messages.
inline constexpr std::string_view kBullet = "\xFE ";
void Say(std::string_view text);  // kBullet + text, with a line end

// The file converters' refusal of a wrong command line:
// "Invalid Command Line Format.", "Format..." and then the given lines.
void SayUsage(std::initializer_list<std::string_view> format_lines);

}  // namespace qlx
