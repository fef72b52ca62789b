// Names and texts on their way into JSON: what a strict reader would
// refuse must never get through, and a UTF-8 name must stay as it is.
#include <string>

#include <gtest/gtest.h>

#include "tools/records/utf8.h"

namespace {

using qlx::records::HexBytes;
using qlx::records::IsUtf8;
using qlx::records::NameText;

TEST(Utf8Test, TellsWellFormedFromNot) {
  struct Case {
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"MUSIK", true},
      {"M\xc3\xbcSIK", true},        // ü
      {"\xe2\x82\xac", true},        // €
      {"\xf0\x9f\x98\x80", true},    // U+1F600
      {"M\x9aSIK", false},           // code page 437 Ü
      {"\xc0\xaf", false},           // overlong '/'
      {"\xe0\x80\xaf", false},       // overlong, three bytes
      {"\xed\xa0\x80", false},       // a surrogate
      {"\xf4\x90\x80\x80", false},   // above U+10FFFF
      {"\xc3", false},               // cut short
      {"\xe2\x82", false},
      {"\xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << HexBytes(c.bytes);
}

TEST(Utf8Test, NameTextIsAlwaysUtf8) {
  EXPECT_EQ(NameText("M\xc3\xbcSIK"), "M\xc3\xbcSIK");
  EXPECT_EQ(NameText("M\x9aSIK"), "M\xc3\x9cSIK");  // code page 437 0x9A is Ü
  for (int b = 0; b < 256; ++b) {
    std::string name = "A" + std::string(1, static_cast<char>(b)) + "\xc3";
    EXPECT_TRUE(IsUtf8(NameText(name))) << b;
  }
  EXPECT_EQ(HexBytes("M\x9a"), "4d9a");
}

}  // namespace
