// The number rule against a model written from its statement, in
// platform/number.h, not from its code: a text is leading blanks, an
// optional sign, then either decimal digits or "$" and hexadecimal digits,
// and nothing behind; its value must lie in the 32-bit signed range. The
// model cuts the text into those parts and lets std::from_chars read the
// digits, so a slip in the reader's own scanning, bases or bounds shows.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/number.h"

namespace {

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<int32_t> Model(std::string_view text) {
  std::string_view rest = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  int base = 10;
  if (!rest.empty() && rest.front() == '$') {
    base = 16;
    rest.remove_prefix(1);
  }
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), base == 16 ? IsHex : IsDecimal))
    return std::nullopt;
  // Leading zeros change no value; what is left of more digits than
  // 0xFFFFFFFF or 9999999999 has is beyond the range anyway.
  rest.remove_prefix(std::min(rest.find_first_not_of('0'), rest.size() - 1));
  if (rest.size() > (base == 16 ? 8u : 10u)) return std::nullopt;
  int64_t magnitude = 0;
  if (std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base).ec != std::errc{})
    return std::nullopt;
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<int32_t> expected = Model(text);
  FUZZ_CHECK(dos::ParseNumber(text) == expected);
  FUZZ_CHECK(dos::ParseFieldNumber(text) == expected);
  return 0;
}
