// The one rule by which texts are read as whole numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dos {

// Leading blanks, an optional + or -, then decimal digits or "$" and
// hexadecimal digits, and nothing behind. Empty texts, any other character
// and values outside the 32-bit signed range are no number.
std::optional<int32_t> ParseNumber(std::string_view text);

}  // namespace dos
