// Checks of written user base records, field by field, shared by the tests
// of both converters.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace users_test {

using harness::Bytes;

// Checks the fields of one record and then, on Finish(), that every byte
// that no checked field covers is 0: the bytes behind a counted text's
// length included, so stale characters of a previous record show up.
class RecordCheck {
 public:
  explicit RecordCheck(const Bytes& record) : record_(record), covered_(record.size(), false) {}

  void U8(size_t offset, uint8_t expected) {
    EXPECT_EQ(harness::U8(record_, offset), expected) << "byte at " << offset;
    Cover(offset, 1);
  }
  void U16(size_t offset, uint16_t expected) {
    EXPECT_EQ(harness::U16(record_, offset), expected) << "word at " << offset;
    Cover(offset, 2);
  }
  void U32(size_t offset, uint32_t expected) {
    EXPECT_EQ(harness::U32(record_, offset), expected) << "longint at " << offset;
    Cover(offset, 4);
  }
  void Raw(size_t offset, std::string_view expected) {
    EXPECT_EQ(record_.substr(offset, expected.size()), expected) << "bytes at " << offset;
    Cover(offset, expected.size());
  }
  // A counted text: its length and characters; the bytes behind stay to
  // be proven 0.
  void Text(size_t offset, std::string_view expected) {
    EXPECT_EQ(harness::CountedText(record_, offset), expected) << "text at " << offset;
    Cover(offset, 1 + expected.size());
  }
  void Finish() const {
    for (size_t i = 0; i < record_.size(); ++i) {
      if (!covered_[i]) {
        EXPECT_EQ(record_[i], '\0') << "unset byte at " << i;
      }
    }
  }

 private:
  void Cover(size_t offset, size_t size) {
    for (size_t i = offset; i < offset + size && i < covered_.size(); ++i) covered_[i] = true;
  }
  const Bytes& record_;
  std::vector<bool> covered_;
};

// The DOS date word of today's local date (day and month from 1).
inline uint16_t DosDateToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

inline uint32_t DosDateTime(uint16_t date_word, int hour, int minute) {
  return (uint32_t{date_word} << 16) | static_cast<uint32_t>(hour * 2048 + minute * 32);
}

inline uint32_t DosDateTime(int year, int month, int day, int hour, int minute) {
  return DosDateTime(static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day), hour, minute);
}

// The installation both converters' tests run in, and the user base it
// ends with.
class UserBaseTest : public ::testing::Test {
 protected:
  std::vector<Bytes> Users() const { return harness::Records(qlx.tree.Read("QLX/USERS/USERS.BBS"), 128); }
  std::vector<Bytes> Exts() const { return harness::Records(qlx.tree.Read("QLX/USERS/USERSEXT.BBS"), 192); }

  harness::Installation qlx;
};

}  // namespace users_test
