/*
 * Writes bytes to a temporary file and reads them back through TextFile to check where lines end.
 * CR, LF and the pair CR LF each end a line, and 0x1A ends the text whatever follows it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/file.h"
#include "tests/harness/harness.h"

namespace {

std::vector<std::string> Lines(const std::string& contents, size_t max = 255) {
  harness::TempTree t;
  t.Write("LIST.TXT", contents);
  dos::TextFile f(7);  // a small buffer, so lines cross its refills
  f.Open(t.path("LIST.TXT"));
  std::vector<std::string> lines;
  while (!f.AtEnd()) lines.push_back(f.ReadLine(max));
  f.Close();
  return lines;
}

TEST(TextFile, LineEnds) {
  using V = std::vector<std::string>;
  // LF CR is not a pair: the CR ends a second, empty line. Literals are split after \x1A because a
  // hex escape would swallow the c or a that follows.
  struct Case {
    std::string contents;
    V lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\rtwo\nthree", {"one", "two", "three"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\nb\x1A"
       "c\r\nd",
       {"a", "b"}},
      {"\x1A"
       "after",
       {}},
      {"a\r\n\x1A", {"a"}},
      {"tab\tstays\r\n", {"tab\tstays"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.contents), c.lines) << testing::PrintToString(c.contents);
}

TEST(TextFile, CharactersBeyondTheMaximumArePassedOver) {
  std::string longline(300, 'x');
  std::vector<std::string> lines = Lines(longline + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "next");
  // ABC is dropped, not carried into the next line, and xyz counts as a line without a line end.
  EXPECT_EQ(Lines("0123456789ABC\nxyz", 10), (std::vector<std::string>{"0123456789", "xyz"}));
}

}  // namespace
