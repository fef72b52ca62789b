// The frame of every program: platform set-up, CommonStartUp, then the
// program's main routine, whose result is the exit code.
#pragma once

#include <string_view>

namespace qlx {

int RunProgram(int argc, char** argv, int (*main_routine)());

// "■ " followed by the text: the form of most console messages.
inline constexpr std::string_view kBullet = "\xFE ";
void Say(std::string_view text);  // kBullet + text, with a line end

}  // namespace qlx
