// How a Hudson message's time and date texts become its written date-time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/record.h"
#include "messages/hudson.h"
#include "tests/messages/hudson_base.h"

namespace {

using messages_test::DateTime;
using messages_test::Unpack;

const dos::DateTime kRun{2026, 12, 20, 22, 15, 41};

// The fields as a Hudson header holds them: characters by position, with a
// length byte of its own.
qlx::HudsonHeaderRecord Header(const std::string& time, const std::string& date, int time_length = -1) {
  auto h = qlx::ZeroRecord<qlx::HudsonHeaderRecord>();
  std::memcpy(h.TimeText.chars, time.data(), std::min(time.size(), sizeof h.TimeText.chars));
  std::memcpy(h.DateText.chars, date.data(), std::min(date.size(), sizeof h.DateText.chars));
  h.TimeText.length = static_cast<unsigned char>(time_length >= 0 ? time_length : time.size());
  h.DateText.length = static_cast<unsigned char>(date.size());
  return h;
}

TEST(WrittenDateTime, PacksTheTextsAsTheDosDateTime) {
  // 1993-06-15 14:30:00
  EXPECT_EQ(qlx::WrittenDateTime(Header("14:30", "06-15-93"), kRun), 0x1ACF73C0u);
}

TEST(WrittenDateTime, TakesEachUnreadablePartFromTheRun) {
  struct Case {
    const char* time;
    const char* date;
    DateTime expected;
  } const cases[] = {
      {"14:30", "06-15-93", {1993, 6, 15, 14, 30, 0}},
      {"25:61", "13-32-93", {1993, 12, 20, 22, 15, 0}},
      {"24:60", "00-00-93", {1993, 12, 20, 22, 15, 0}},
      {"23:59", "12-31-93", {1993, 12, 31, 23, 59, 0}},
      {"14:30", "06-00-93", {1993, 6, 20, 14, 30, 0}},
      {"02:05", "02-31-93", {1993, 2, 31, 2, 5, 0}},     // packed as it stands
      {" 9: 5", " 1-$A-94", {1994, 1, 10, 9, 5, 0}},     // blanks, hexadecimal
      {"-1:-5", "-6--1-93", {1993, 12, 20, 22, 15, 0}},  // negative: too large
      {"ab:cd", "xx-yy-zz", {2026, 12, 20, 22, 15, 0}},
      {"", "", {2026, 12, 20, 22, 15, 0}},
      {"1:30", "6-15-93", {2026, 12, 20, 22, 15, 0}},  // shifted: no pair reads
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.time) + " " + c.date);
    EXPECT_EQ(Unpack(qlx::WrittenDateTime(Header(c.time, c.date), kRun)), c.expected);
  }
}

// Two-digit years: 80 to 99 in the last century, 00 to 79 in this one; a
// year that still lies outside what a DOS date-time holds is the run's.
TEST(WrittenDateTime, ReadsTwoDigitYearsAcrossTheCentury) {
  struct Case {
    const char* year;
    int expected;
  } const cases[] = {
      {"80", 1980}, {"93", 1993}, {"99", 1999}, {"00", 2000}, {"05", 2005}, {"79", 2079},
      {" 7", 2007}, {"$F", 2015}, {"-5", 2026}, {"-0", 2000}, {"1x", 2026},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    DateTime t = Unpack(qlx::WrittenDateTime(Header("14:30", std::string("06-15-") + c.year), kRun));
    EXPECT_EQ(t.year, c.expected);
    EXPECT_EQ(t.month, 6);
    EXPECT_EQ(t.day, 15);
  }
}

TEST(WrittenDateTime, TakesCharactersByPositionWhateverTheLength) {
  EXPECT_EQ(Unpack(qlx::WrittenDateTime(Header("14:30", "06-15-93", 0), kRun)),
            (DateTime{1993, 6, 15, 14, 30, 0}));
}

}  // namespace
