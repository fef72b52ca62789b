// The replacement routine that turns the standard display codes into the
// Quilex ones.
#include <string>

#include <gtest/gtest.h>

#include "menus/menu.h"

namespace qlx {
namespace {

TEST(ReplaceAll, ReplacesEveryOccurrenceWithoutRegardToCase) {
  struct Case {
    const char* name;
    std::string search, replacement, line, expected;
  };
  const Case cases[] = {
      {"both cases of the search text", "ab", "X", "zAbyab", "zXyX"},
      {"capital search text on small letters", "AB", "x", "ab-aB-Ab", "x-x-x"},
      {"no occurrence changes nothing", "x", "y", "Main Menu", "Main Menu"},
      {"other letters keep their case", "@",
       "\x0B"
       "Z",
       "Hi @User, Bye",
       "Hi \x0B"
       "ZUser, Bye"},
      {"longer replacement, several times", "~", "<>", "~a~~", "<>a<><>"},
      {"shorter replacement", "ab", "", "abcab", "c"},
      {"bytes above 0x7F are not letters", "\x84", "A", "\x8E\x84",
       "\x8E"
       "A"},
      {"empty search text changes nothing", "", "X", "abc", "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line = c.line;
    ReplaceAll(c.search, c.replacement, line);
    EXPECT_EQ(line, c.expected);
  }
}

TEST(ReplaceAll, LineHoldsAtMost255Characters) {
  std::string line(200, '@');
  ReplaceAll("@",
             "\x0B"
             "Z",
             line);
  // 127 whole codes, and the first byte of the 128th.
  std::string expected;
  for (int i = 0; i < 127; ++i)
    expected +=
        "\x0B"
        "Z";
  expected += "\x0B";
  EXPECT_EQ(line, expected);
}

}  // namespace
}  // namespace qlx
