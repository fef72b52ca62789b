// The menu converter as the tools see it (common/converter.h).
#pragma once

#include <cstdint>

#include "common/converter.h"

namespace qlx {

// Read-only, hidden, system, volume label and archive: every menu file,
// hidden ones included, but no directory.
inline constexpr uint8_t kMenuSearchMask = 0x2F;

inline constexpr ClauseShape kWentikoClauses[] = {{"menus", "menus", {}}};

extern const Converter kWentiko;

}  // namespace qlx
