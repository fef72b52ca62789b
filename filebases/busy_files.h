// What the three file base converters share beside the tables: how long
// they wait for a file that another program holds.
#pragma once

#include "platform/file.h"

namespace qlx {

// A file that another program holds is asked for again this often in all,
// this far apart, before the run gives up with the error of the last try.
inline constexpr int kBusyAttempts = 20;
inline constexpr unsigned kBusyDelayMs = 100;
inline constexpr dos::Retry kBusy{kBusyAttempts, kBusyDelayMs};
// A table the run has just written is waited for as long as it is held.
inline constexpr dos::Retry kBusyWithoutLimit{dos::kWithoutLimit, kBusyDelayMs};
// A file list is created anew as often, whatever stood in the way.
inline constexpr dos::Retry kListCreationRetry{kBusyAttempts, kBusyDelayMs, dos::Retry::On::kAnyError};

}  // namespace qlx
