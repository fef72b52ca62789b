#include "platform/error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/file.h"

namespace dos {

void RunTimeError(int error, std::string_view operation, std::string_view path) {
  File::FlushAll();
  ConsoleFlush();
  std::string message = "Runtime error " + std::to_string(error) + " at " + std::string(operation) +
                        " " + std::string(path) + ".\n";
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fflush(stderr);
  std::exit(error);
}

void Halt(int exit_code) {
  File::FlushAll();
  ConsoleFlush();
  std::exit(exit_code);
}

}  // namespace dos
