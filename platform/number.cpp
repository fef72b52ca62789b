#include "platform/number.h"

namespace dos {

std::optional<int32_t> ParseNumber(std::string_view s) {
  // Plain digits, what record fields hold, are read without the rules for
  // blanks, signs and bases; nine of them cannot overflow.
  if (!s.empty() && s.size() <= 9) {
    int32_t plain = 0;
    size_t d = 0;
    for (; d < s.size() && s[d] >= '0' && s[d] <= '9'; ++d) plain = plain * 10 + (s[d] - '0');
    if (d == s.size()) return plain;
  }
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == s.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    value = value * base + digit;
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace dos
