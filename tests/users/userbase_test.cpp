// The name check value of the user base, against known CRC-32 values.
#include <gtest/gtest.h>

#include "users/userbase.h"

namespace {

TEST(ComputeNameCrc, IsTheCrc32RegisterOfTheUpperCasedName) {
  const struct {
    const char* name;
    uint32_t crc;
  } cases[] = {
      {"abc", 0x5C7CFCB7u},    {"ABC", 0x5C7CFCB7u},
      {"", 0xFFFFFFFFu},       {"123456789", ~0xCBF43926u},  // the check value of CRC-32, not inverted
      {"Sysop", ~0x7DE490F9u},                               // CRC-32 of "SYSOP"
      {"SYSOP", ~0x7DE490F9u},
  };
  for (const auto& c : cases) EXPECT_EQ(qlx::ComputeNameCrc(c.name), c.crc) << c.name;
  // Only a to z are upper-cased: CP437 u-umlaut and U-umlaut stay apart.
  EXPECT_NE(qlx::ComputeNameCrc("\x81"), qlx::ComputeNameCrc("\x9A"));
}

// The register a bit at a time, over the name upper-cased a to z only.
uint32_t BitwiseNameCrc(const std::string& name) {
  uint32_t r = 0xFFFFFFFFu;
  for (char c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
    r ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  }
  return r;
}

// Names go eight bytes a step and the rest as the top of their last eight:
// every length a name field holds, every byte at every place.
TEST(ComputeNameCrc, IsTheSameForEveryLengthAndByte) {
  const std::string base = "Anne-Marie van der Berg O'Brien jr.";
  for (size_t length = 0; length <= base.size(); ++length) {
    std::string name = base.substr(0, length);
    ASSERT_EQ(qlx::ComputeNameCrc(name), BitwiseNameCrc(name)) << name;
    for (size_t at = 0; at < length; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string changed = name;
        changed[at] = static_cast<char>(b);
        ASSERT_EQ(qlx::ComputeNameCrc(changed), BitwiseNameCrc(changed)) << length << " " << at << " " << b;
      }
    }
  }
}

// The RBBS name test goes eight characters a step, the last step
// overlapping the one before: any byte at any place of the field decides
// as the rule says (blank, or 0x41 to 0x7A; a blank first is its own case).
TEST(CheckRbbsUserName, DecidesByEveryByteAtEveryPlace) {
  for (size_t at = 0; at < 31; ++at) {
    for (int b = 0; b < 256; ++b) {
      qlx::Bytes<31> field;
      field.fill('A');
      field[at] = static_cast<unsigned char>(b);
      const bool name_character = b == ' ' || (b >= 0x41 && b <= 0x7A);
      const qlx::RbbsName expected = at == 0 && b == ' ' ? qlx::RbbsName::kBlankStart
                                     : name_character    ? qlx::RbbsName::kUser
                                                         : qlx::RbbsName::kOtherCharacter;
      ASSERT_EQ(qlx::CheckRbbsUserName(field), expected) << "byte " << b << " at " << at;
    }
  }
}

}  // namespace
