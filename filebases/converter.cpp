#include "filebases/converter.h"

#include "platform/console.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {

void OpenExclusiveRetrying(dos::File& file, std::string_view path, int attempts,
                           unsigned delay_ms) {
  if (int error = file.TryOpenWhileLocked(path, dos::OpenMode::kWriteExclusive, attempts, delay_ms))
    dos::RunTimeError(error, "open", path);
}

bool CreateNewFileList(dos::File& file, std::string_view path) {
  int error = file.TryCreateNew(path);
  if (error == dos::kFileExists) return false;
  if (error != 0) dos::RunTimeError(error, "create", path);
  return true;
}

}  // namespace qlx
