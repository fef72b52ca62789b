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

// The same for the texts that record fields hold most: one or two plain
// digits are read in place, anything else by the rule above.
inline std::optional<int32_t> ParseFieldNumber(std::string_view text) {
  auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  if (text.size() == 2 && digit(text[0]) && digit(text[1])) return (text[0] - '0') * 10 + (text[1] - '0');
  if (text.size() == 1 && digit(text[0])) return text[0] - '0';
  return ParseNumber(text);
}

}  // namespace dos
