// The one upper-casing rule of DOS names and texts: a-z raised to A-Z,
// every other byte (code page 437's letters above 127 included) kept.
#pragma once

#include <string>
#include <string_view>

#include "platform/lanes.h"

namespace dos {

constexpr char UpCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// The same over eight bytes at once (the lanes of platform/lanes.h): a
// lane from a to z loses its 0x20 bit.
constexpr uint64_t UpCaseLanes(uint64_t w) { return w ^ (LanesInRange(w, 'a', 'z') >> 2); }

inline std::string UpCase(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = UpCase(c);
  return u;
}

}  // namespace dos
