#include <gtest/gtest.h>

#include <string>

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

// Plain ASCII goes over eight bytes at a time: any byte, at any place of a
// longer text, comes out as it does alone.
TEST(Console, TranscodesEveryByteAnywhereInALongText) {
  const std::string plain = "abcdefghijklmnopqrstuvw";
  for (int b = 0; b < 256; ++b) {
    const std::string alone = dos::Cp437ToUtf8(std::string(1, static_cast<char>(b)));
    for (size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(b);
      std::string expected = plain.substr(0, at) + alone + plain.substr(at + 1);
      ASSERT_EQ(dos::Cp437ToUtf8(text), expected) << "byte " << b << " at " << at;
    }
  }
}

// A line given in UTF-8 takes its place among the transcoded text, however
// full the buffer is and also when the line is longer than the buffer.
TEST(Console, WritesUtf8LinesInTheirOrder) {
  const std::string utf8 = dos::Cp437ToUtf8("\xFE Processing Message ") + "42";
  const std::string long_line(200000, 'x');
  testing::internal::CaptureStdout();
  dos::ConsoleWrite("\xFE ");
  dos::ConsoleWriteUtf8Line(utf8);
  std::string expected = "\u25A0 " + utf8 + "\n";
  for (int i = 0; i < 5000; ++i) {  // beyond the buffer's end, more than once
    dos::ConsoleWriteUtf8Line(utf8);
    dos::ConsoleWriteLine("\x81");
    expected += utf8 + "\n\u00FC\n";
  }
  dos::ConsoleWrite("a");
  dos::ConsoleWriteUtf8Line(long_line);
  dos::ConsoleWriteUtf8Line("");
  dos::ConsoleFlush();
  expected += "a" + long_line + "\n\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

}  // namespace
