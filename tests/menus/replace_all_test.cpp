// The replacement routine that turns the standard display codes into the
// Quilex ones, and the one pass that stands for it in the conversion.
#include <cstring>
#include <random>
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

// The one pass over a display text gives what the three replacements in
// their order give, cut to the field: texts of every length, codes and
// their neighbours anywhere (at a word's edge, at the field's last byte),
// codes behind the text's length that are no part of it, and a length
// beyond the field (damaged) that counts as the whole field.
TEST(SetQuilexDisplayText, IsTheThreeReplacementsCutToTheField) {
  std::mt19937 rng(1994);
  const std::string alphabet = "ab@`~\x0B\xFFZY ";
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 77, ' ');
    for (char& c : text) c = alphabet[rng() % alphabet.size()];
    Text<75> standard;
    std::memset(&standard, '@', sizeof standard);
    standard.set(text);
    if (text.size() > 75) standard.length = static_cast<unsigned char>(76 + rng() % 180);
    text = standard.view();
    Text<90> field;
    std::memset(&field, 0xEE, sizeof field);
    SetQuilexDisplayText(standard, field);
    const std::string expected = QuilexDisplayText(text).substr(0, 90);
    ASSERT_EQ(field.view(), expected) << "from " << text;
    for (size_t i = expected.size(); i < sizeof field.chars; ++i)
      ASSERT_EQ(field.chars[i], 0) << "from " << text;
  }
}

}  // namespace
}  // namespace qlx
