// The search pattern match by its properties: "*.*" takes every name, a
// name matches itself, the match is free of case, a "?" or a "*" in place
// of a plain character keeps a match, "*" takes exactly the names without
// an extension, and a name that no DOS folder can hold matches nothing.
// Input: the pattern's length (first byte), the pattern, then the name.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/dir.h"

namespace {

std::string Cased(std::string_view s, bool upper) {
  std::string r(s);
  for (char& c : r) {
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  }
  return r;
}

bool DosName(std::string_view name) {
  return name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 200) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t split = data[0] < input.size() ? data[0] : input.size();
  const std::string_view pattern = input.substr(0, split), name = input.substr(split);

  const bool matches = dos::NameMatches(pattern, name);
  if (!DosName(name)) {
    FUZZ_CHECK(!matches);
    FUZZ_CHECK(!dos::NameMatches("*.*", name));
    return 0;
  }
  FUZZ_CHECK(dos::NameMatches("*.*", name));
  FUZZ_CHECK(dos::NameMatches(name, name));
  FUZZ_CHECK(dos::NameMatches(Cased(name, true), Cased(name, false)));
  FUZZ_CHECK(dos::NameMatches(Cased(pattern, true), Cased(name, false)) == matches);
  FUZZ_CHECK(dos::NameMatches(Cased(pattern, false), Cased(name, true)) == matches);
  const size_t dot = name.rfind('.');
  FUZZ_CHECK(dos::NameMatches("*", name) == (dot == std::string_view::npos || dot + 1 == name.size()));
  if (matches) {
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] == '.' || pattern[i] == '*' || pattern[i] == '?') continue;
      for (char wildcard : {'?', '*'}) {
        std::string wider(pattern);
        wider[i] = wildcard;
        FUZZ_CHECK(dos::NameMatches(wider, name));
      }
    }
  }
  return 0;
}
