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

}  // namespace
