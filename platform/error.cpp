#include "platform/error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/dir.h"
#include "platform/file.h"

namespace dos {

void RunTimeErrorAt(int error, std::string_view operation, std::string_view subject) {
  File::FlushAll();
  ConsoleFlush();
  std::string message = "Runtime error " + std::to_string(error) + " at " + std::string(operation) + " " +
                        std::string(subject) + ".\n";
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  std::exit(error);
}

void RunTimeError(int error, std::string_view operation, std::string_view path) {
  // What an operation makes is named where it would be; what it looks for,
  // by the folder that lacks it.
  const bool makes = operation == "create" || operation == "mkdir";
  RunTimeErrorAt(error, operation, WithLinuxPath(path, makes ? PathUse::kNew : PathUse::kExisting));
}

void ReportLine(std::string_view line) {
  ConsoleFlush();
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void Halt(int exit_code) {
  File::FlushAll();
  ConsoleFlush();
  std::exit(exit_code);
}

}  // namespace dos
