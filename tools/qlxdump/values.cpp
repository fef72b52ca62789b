/*
 * Formats numbers, hex, code page 437 text and dates by appending to the caller's string, so that
 * a value can go straight into the output buffer. The two functions that decode raw dates check
 * the value before they append, and their false leaves the string as it was.
 */
#include "tools/qlxdump/values.h"

#include <charconv>
#include <cstdio>

#include "platform/console.h"

namespace qlxdump {

using qlx::records::Day;

void AppendNumber(std::string& out, int64_t v) {
  // The longest value, the lowest int64_t, takes 20 characters. to_chars writes no terminating
  // zero, so the end comes from r.ptr.
  char s[24];
  auto r = std::to_chars(s, s + sizeof s, v);
  out.append(s, r.ptr);
}

void AppendHex(std::string& out, uint64_t v, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "0x";
  // Goes from the highest digit down: 0x1A with 4 digits is "0x001A". Higher digits than asked for
  // are dropped, and digits may be at most 16, the width of v.
  for (int i = digits - 1; i >= 0; --i) out += kDigits[(v >> (4 * i)) & 0xF];
}

void AppendHexBytes(std::string& out, const unsigned char* p, size_t n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 0xF];
  }
}

// Plain ASCII as it is; each run of other bytes through the console's table.
void AppendCp437(std::string& out, std::string_view cp437) {
  auto plain = [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  };
  size_t i = 0;
  while (i < cp437.size()) {
    size_t run = i;
    while (run < cp437.size() && plain(cp437[run])) ++run;
    out.append(cp437.data() + i, run - i);
    i = run;
    while (run < cp437.size() && !plain(cp437[run])) ++run;
    // Control bytes and 0x7F go through the table too.
    if (run > i) out += dos::Cp437ToUtf8(cp437.substr(i, run - i));
    i = run;
  }
}

void AppendDay(std::string& out, Day d) {
  char s[16];
  // A Day is the decimal number YYYYMMDD: 19950314 gives 1995, 03 and 14.
  std::snprintf(s, sizeof s, "%04u-%02u-%02u", d / 10000, d / 100 % 100, d % 100);
  out += s;
}

std::string DayText(Day d) {
  std::string s;
  AppendDay(s, d);
  return s;
}

bool AppendPackedDate(std::string& out, uint16_t packed) {
  auto d = qlx::records::DayOfPacked(packed);
  if (!d) return false;
  AppendDay(out, *d);
  return true;
}

bool AppendDateTime(std::string& out, uint32_t v) {
  unsigned time = v & 0xFFFF;
  auto d = qlx::records::DayOfDateTime(v);
  // The low word packs 5 bits of hour, 6 of minute and 5 of seconds halved: 0x6DBD is 13:45:58.
  // The seconds field can reach 31, thus 62, so its range needs a check as well.
  unsigned hour = time >> 11, minute = (time >> 5) & 0x3F, second = (time & 0x1F) * 2;
  if (!d || hour > 23 || minute > 59 || second > 59) return false;
  AppendDay(out, *d);
  char t[16];
  std::snprintf(t, sizeof t, " %02u:%02u:%02u", hour, minute, second);
  out += t;
  return true;
}

}  // namespace qlxdump
