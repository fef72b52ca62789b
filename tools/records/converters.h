// The eleven converters, each by the description its own subsystem gives
// (common/converter.h), in the order a migration runs them: users, file
// area tables, file lists, message areas before messages, menus last.
#pragma once

#include <span>
#include <string_view>

#include "common/converter.h"

namespace qlx::records {

std::span<const qlx::Converter* const> Converters();
// Null for a name that is no converter's (exact, lower case).
const qlx::Converter* FindConverter(std::string_view name);

}  // namespace qlx::records
