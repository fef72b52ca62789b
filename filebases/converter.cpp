#include "filebases/converter.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {

void SayUsage(std::initializer_list<std::string_view> format_lines) {
  dos::ConsoleWriteLine("Invalid Command Line Format.");
  dos::ConsoleWriteLine("Format...");
  for (std::string_view line : format_lines) dos::ConsoleWriteLine(line);
}

std::string WithBackslash(std::string_view argument) {
  std::string directory(argument);
  if (directory.empty() || directory.back() != '\\') directory.push_back('\\');
  return directory;
}

void OpenExclusiveRetrying(dos::File& file, std::string_view path, int attempts,
                           unsigned delay_ms) {
  int error = file.TryOpen(path, dos::OpenMode::kWriteExclusive);
  for (int attempt = 2; error == dos::kAccessDenied && (attempts == kWithoutLimit || attempt <= attempts);
       ++attempt) {
    dos::Delay(delay_ms);
    error = file.TryOpen(path, dos::OpenMode::kWriteExclusive);
  }
  if (error != 0) dos::RunTimeError(error, "open", path);
}

bool CreateNewFileList(dos::File& file, std::string_view path) {
  int error = file.TryCreateNew(path);
  if (error == dos::kFileExists) return false;
  if (error != 0) dos::RunTimeError(error, "create", path);
  return true;
}

}  // namespace qlx
