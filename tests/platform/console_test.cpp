#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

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

// Plain ASCII goes over eight bytes at a time, a text's last eight bytes
// as one word that overlaps the word before: any byte, at any place of a
// text of any length, comes out as it does alone.
TEST(Console, TranscodesEveryByteAnywhereInATextOfAnyLength) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (size_t length = 1; length <= letters.size(); ++length) {
    const std::string plain = letters.substr(0, length);
    ASSERT_EQ(dos::Cp437ToUtf8(plain), plain);
    for (int b = 0; b < 256; ++b) {
      const std::string alone = dos::Cp437ToUtf8(std::string(1, static_cast<char>(b)));
      for (size_t at = 0; at < length; ++at) {
        std::string text = plain;
        text[at] = static_cast<char>(b);
        std::string expected = plain.substr(0, at) + alone + plain.substr(at + 1);
        ASSERT_EQ(dos::Cp437ToUtf8(text), expected) << "byte " << b << " at " << at << " of " << length;
      }
    }
  }
}

// A line of ConsoleLines is what writing its prefix and then the text as a
// line gives, also for a text too long to be made in the buffer in one go.
TEST(Console, ConsoleLinesWriteThePrefixAndTheTextAsALine) {
  const std::string texts[] = {"", "Al", "Jos\x82 M\x81ller", std::string(40, 'x') + "\xFE",
                               std::string(30000, '\xB3')};
  const std::string prefixes[] = {"User... ", "\xFE Converting ", "", std::string(40, '\xC4')};
  for (const std::string& prefix : prefixes) {
    testing::internal::CaptureStdout();
    dos::ConsoleLines lines(prefix);
    for (const std::string& text : texts) lines.Write(text);
    dos::ConsoleFlush();
    const std::string by_lines = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    for (const std::string& text : texts) {
      dos::ConsoleWrite(prefix);
      dos::ConsoleWriteLine(text);
    }
    dos::ConsoleFlush();
    EXPECT_EQ(by_lines, testing::internal::GetCapturedStdout()) << "prefix " << prefix;
  }
}

// A field's plain line is the line Write makes of its text (the first
// kPlainField characters at most), whatever the field holds behind the
// text, also where the buffer is flushed between lines.
TEST(Console, ConsoleLinesWritePlainFieldsLikeWrite) {
  constexpr size_t kField = dos::ConsoleLines::kPlainField;
  const std::string texts[] = {
      "", "Al", "JOHN SMITH", std::string(30, 'z'), std::string(kField, '~'), std::string(40, 'q')};
  auto lines_of = [&](bool plain) {
    testing::internal::CaptureStdout();
    dos::ConsoleLines lines("User... ");
    for (int round = 0; round < 500; ++round) {
      for (const std::string& text : texts) {
        if (!plain) {
          lines.Write(text.substr(0, kField));
          continue;
        }
        std::array<unsigned char, kField> field;
        field.fill('#');
        std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
        lines.WritePlain(std::span<const unsigned char, kField>(field), text.size());
      }
    }
    dos::ConsoleFlush();
    return testing::internal::GetCapturedStdout();
  };
  const std::string written = lines_of(false);
  EXPECT_TRUE(lines_of(true) == written);
}

}  // namespace
