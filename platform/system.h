// Process start, command line, environment, clock and pauses.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Called once, first thing in main: keeps the command line, makes a write
// beyond the file size limit an error instead of a signal.
void InitPlatform(int argc, char** argv);

int ParamCount();                 // arguments behind the program name
std::string ParamStr(int index);  // 1 .. ParamCount()

// The value of an environment variable, empty when unset.
std::string GetEnv(std::string_view name);

struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};
DateTime Now();  // local time

void Delay(unsigned milliseconds);

// The current directory as the kernel reports it.
std::string CurrentDirectory();

}  // namespace dos
