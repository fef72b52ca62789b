/*
 * Runs one table of strings through both number parsers and expects the same answers from each: a
 * value, or none. Leading blanks, a sign and a $ for hexadecimal may come before the digits, in
 * that order; a character after them, even a blank, makes the text no number.
 */
#include <gtest/gtest.h>

#include "platform/number.h"

namespace {

struct NumberCase {
  const char* text;
  bool is_number;
  int32_t value;
};

TEST(ParseNumber, FollowsTheCommonRule) {
  // The range holds for the signed result: $80000000 is 2147483648 and is refused, while
  // -$80000000 just fits. That lowest value is written as a subtraction because 2147483648 does
  // not fit an int.
  const NumberCase cases[] = {
      {"$1F", true, 31},
      {" 12", true, 12},
      {"12 ", false, 0},
      {"+5", true, 5},
      {"-$10", true, -16},
      {"", false, 0},
      {"2147483648", false, 0},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"-2147483649", false, 0},
      {"$7FFFFFFF", true, 2147483647},
      {"$80000000", false, 0},
      {"-$80000000", true, -2147483647 - 1},
      {"$ff", true, 255},
      {"   ", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"5X", false, 0},
      {"1 2", false, 0},
      {"\t5", false, 0},
      {"007", true, 7},
      {"$G", false, 0},
      {"99999999999999999999", false, 0},
      {"- 5", false, 0},
      {"123456789", true, 123456789},
      {"0999999999", true, 999999999},
      {"05", true, 5},
      {"9", true, 9},
      {" 5", true, 5},
      {"5 ", false, 0},
      {"+9", true, 9},
      {"/0", false, 0},
      {":0", false, 0},
      {"0:", false, 0},
  };
  // The field reader's shortcut for one or two digits reads as the rule.
  for (auto parse : {dos::ParseNumber, dos::ParseFieldNumber}) {
    for (const NumberCase& c : cases) {
      std::optional<int32_t> n = parse(c.text);
      EXPECT_EQ(n.has_value(), c.is_number) << '"' << c.text << '"';
      // A wrong has_value is already reported above; testing both sides keeps an empty optional
      // from being read.
      if (n && c.is_number) {
        EXPECT_EQ(*n, c.value) << c.text;
      }
    }
  }
}

}  // namespace
