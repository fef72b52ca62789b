// The message converters as the tools see them (common/converter.h).
#pragma once

#include <string_view>

#include "common/converter.h"

namespace qlx {

inline constexpr ClauseShape kJasprimClauses[] = {{"areas", "areas", {}}};

// Why TORSEMA passes a message over, in its summary's order.
enum HudsonPassedOver : size_t { kDeletedMessage, kBoardOutside };
inline constexpr std::string_view kTorsemaReasons[] = {"deleted", "board outside 1-200"};
inline constexpr ClauseShape kTorsemaClauses[] = {{"messages", "messages", kTorsemaReasons}};

inline constexpr std::string_view kMessageAreasFile = "MESSAGES.QLX";

extern const Converter kJasprim;
extern const Converter kTorsema;

}  // namespace qlx
