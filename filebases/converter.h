// What the three file base converters share beside the tables: the
// bounded waits for a file that another program holds.
#pragma once

#include <string>
#include <string_view>

#include "platform/file.h"

namespace qlx {

// A file that another program holds is asked for again this often in all,
// this far apart, before the run gives up with the error of the last try.
inline constexpr int kBusyAttempts = 20;
inline constexpr unsigned kBusyDelayMs = 100;
// Passed as attempts: keep asking for as long as access is denied.
inline constexpr int kWithoutLimit = 0;

// Opens an existing file write-only and exclusive. While the open is
// denied (another program holds the file) it is tried again after
// `delay_ms`, up to `attempts` tries in all (kWithoutLimit: no limit); any
// other failure, or a denial on the last try, ends the run with the
// run-time error.
void OpenExclusiveRetrying(dos::FileWriter& file, std::string_view path, int attempts,
                           unsigned delay_ms);

// Creates a file that was not there: true when it is created, false when
// a file of the name turned up meanwhile (another program made it); any
// other failure ends the run with the run-time error.
bool CreateNewFileList(dos::FileWriter& file, std::string_view path);

}  // namespace qlx
