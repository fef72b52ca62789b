#include <gtest/gtest.h>

#include "platform/console.h"

namespace {

TEST(Console, TranscodesCodePage437ToUtf8) {
  struct Case {
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"\xFE Done", "\u25A0 Done"},
      {"M\x81ller", "M\u00FCller"},
      {"\x01\x1A\x7F", "\u263A\u2192\u2302"},
      {"\xB3\xC4\xDB\xFF", "\u2502\u2500\u2588\u00A0"},
      {"a\r\nb", "a\r\nb"},
      {"\t", "\u25CB"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos::Cp437ToUtf8(c.cp437), c.utf8);
}

}  // namespace
