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

// A plain line is the line Write makes of the same text, also one longer
// than the buffer and one that comes when the buffer is nearly full.
TEST(Console, ConsoleLinesWritePlainLikeWrite) {
  const std::string texts[] = {
      "", "Al", "JOHN SMITH", std::string(30, 'z'), std::string(70000, 'q'), std::string(21000, '~'), " ~"};
  enum How { kWrite, kPlain, kPlainField };
  auto lines_of = [&](How how) {
    testing::internal::CaptureStdout();
    dos::ConsoleLines lines("User... ");
    for (int round = 0; round < 3; ++round) {
      for (const std::string& text : texts) {
        if (how == kWrite) lines.Write(text);
        if (how == kPlain) lines.WritePlain(text);
        if (how == kPlainField) {
          // What the field holds behind the text is never shown.
          std::array<unsigned char, dos::ConsoleLines::kPlainField> field;
          field.fill('#');
          std::memcpy(field.data(), text.data(), std::min(text.size(), field.size()));
          lines.WritePlain(std::span<const unsigned char, dos::ConsoleLines::kPlainField>(field),
                           text.size());
        }
      }
    }
    dos::ConsoleFlush();
    return testing::internal::GetCapturedStdout();
  };
  const std::string written = lines_of(kWrite);
  EXPECT_EQ(lines_of(kPlain), written);
  // A field's text is its first kPlainField characters at most.
  testing::internal::CaptureStdout();
  dos::ConsoleLines lines("User... ");
  for (int round = 0; round < 3; ++round)
    for (const std::string& text : texts) lines.Write(text.substr(0, dos::ConsoleLines::kPlainField));
  dos::ConsoleFlush();
  const std::string cut = testing::internal::GetCapturedStdout();
  EXPECT_EQ(lines_of(kPlainField), cut);
}

}  // namespace
