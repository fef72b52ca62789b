/*
 * Turns the text of a record range into the first and last numbers of a Selection. A single number
 * sets both ends, and an open range leaves the last one unset.
 */
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "tools/qlxdump/options.h"

namespace qlxdump {

namespace {

bool ParseNumber(std::string_view text, uint64_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "12a" stops early and fails, as does a number too large for 64
  // bits.
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool ParseRange(std::string_view text, Selection& selection, std::string& error) {
  const size_t dash = text.find('-');
  uint64_t first = 0, last = 0;
  // Without a dash this is the whole text; for "-5" it is empty and is refused below.
  const std::string_view first_text = text.substr(0, dash);
  if (!ParseNumber(first_text, first)) {
    error = "a range is N, N-M or N- (record numbers as shown, records from 0, lines from 1)";
    return false;
  }
  selection.first = first;
  if (dash == std::string_view::npos) {
    selection.last = first;
    return true;
  }
  const std::string_view last_text = text.substr(dash + 1);
  if (last_text.empty()) {
    // "7-" clears any earlier end, so the range runs to the end of the file.
    selection.last.reset();
    return true;
  }
  if (!ParseNumber(last_text, last)) {
    error = "a range is N, N-M or N- (record numbers as shown, records from 0, lines from 1)";
    return false;
  }
  // Equal ends pass: "5-5" is the one record 5.
  if (last < first) {
    error = "the range ends before it begins";
    return false;
  }
  selection.last = last;
  return true;
}

}  // namespace qlxdump
