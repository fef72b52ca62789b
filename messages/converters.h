// The message converters as the tools see them (common/converter.h).
#pragma once

#include <optional>
#include <string_view>

#include "common/converter.h"
#include "messages/hudson.h"

namespace qlx {

inline constexpr ClauseShape kJasprimClauses[] = {{"areas", "areas", {}}};

// Why TORSEMA passes a message over, in its summary's order.
enum HudsonPassedOver : size_t { kDeletedMessage, kBoardOutside };
inline constexpr std::string_view kTorsemaReasons[] = {"deleted", "board outside 1-200"};
inline constexpr ClauseShape kTorsemaClauses[] = {{"messages", "messages", kTorsemaReasons}};

// Why TORSEMA passes a message over, or nothing for one it copies.
inline std::optional<size_t> TorsemaPassesOver(const HudsonHeaderRecord& h) {
  switch (CheckHudsonMessage(h)) {
    case HudsonMessage::kConverted:
      return std::nullopt;
    case HudsonMessage::kDeleted:
      return kDeletedMessage;
    case HudsonMessage::kBoardOutside:
      break;
  }
  return kBoardOutside;
}

inline constexpr std::string_view kMessageAreasFile = "MESSAGES.QLX";

extern const Converter kJasprim;
extern const Converter kTorsema;

}  // namespace qlx
