// DOS error numbers and the one way a program ends.
#pragma once

#include <string_view>

namespace dos {

inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kFileExists = 80;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kWriteFault = 101;
inline constexpr int kInvalidNumber = 106;

// Flushes every open file and the console, writes
// "Runtime error N at <operation> <path> (<Linux path>)." to stderr and
// exits with N. The Linux path (or where the path stops, see
// LocateOnLinux; "create" and "mkdir" name a new entry) is left out where
// it is the path as given.
[[noreturn]] void RunTimeError(int error, std::string_view operation, std::string_view path);
// The same for a subject that is no path ("console input").
[[noreturn]] void RunTimeErrorAt(int error, std::string_view operation, std::string_view subject);

// Writes one line for the system operator to stderr, after what the
// console holds, so that both come out in the order they were written.
void ReportLine(std::string_view line);

// Flushes every open file and the console and exits with the code.
[[noreturn]] void Halt(int exit_code);

}  // namespace dos
