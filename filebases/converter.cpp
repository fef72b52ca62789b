/*
 * Opens and creates files that other programs may hold or make at the same moment, turning what
 * waiting does not cure into a run-time error.
 */
#include "filebases/converter.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {

void OpenExclusiveRetrying(dos::FileWriter& file, std::string_view path, int attempts,
                           unsigned delay_ms) {
  int error = file.TryOpen(path);
  // One try is already made, so 20 attempts mean at most 19 delays, 1.9 seconds at 100 ms.
  for (int attempt = 2; error == dos::kAccessDenied && (attempts == kWithoutLimit || attempt <= attempts);
       ++attempt) {
    dos::Delay(delay_ms);
    error = file.TryOpen(path);
  }
  if (error != 0) dos::RunTimeError(error, "open", path);
}

bool CreateNewFileList(dos::FileWriter& file, std::string_view path) {
  int error = file.TryCreateNew(path);
  if (error == dos::kFileExists) return false;
  if (error != 0) dos::RunTimeError(error, "create", path);
  return true;
}

}  // namespace qlx
