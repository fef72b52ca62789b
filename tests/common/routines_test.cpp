/*
 * Pins down the exact results of the date, text, number and file name routines and the byte layout
 * of record fields, mostly with tables of inputs and expected values. The routines are called
 * directly in this process, without a child program. The file name test works in a temporary tree
 * and goes through shared state: it writes the base path into SystemConfig, and reads SearchError
 * straight after each FileExists call.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include <gtest/gtest.h>

#include "common/record.h"
#include "common/routines.h"
#include "common/startup.h"
#include "tests/harness/harness.h"

namespace {

using namespace qlx;

TEST(Routines, PackDateAndValidDate) {
  struct Case {
    uint16_t year, month, day;
    bool valid;
    uint16_t packed;
  } cases[] = {
      {1980, 1, 1, true, 0},        {2107, 12, 31, true, 0xFF7E}, {1979, 12, 31, true, 0xFFFF},
      {2108, 1, 1, true, 0xFFFF},   {1992, 2, 29, true, 0x183C},  {1993, 2, 29, false, 0xFFFF},
      {1900, 2, 29, true, 0xFFFF},  {1994, 4, 31, false, 0xFFFF}, {1994, 0, 1, false, 0xFFFF},
      {1994, 13, 1, false, 0xFFFF}, {1994, 1, 0, false, 0xFFFF},  {1993, 3, 5, true, 0x1A44},
  };
  // PackDate counts month and day from 0: 1993-03-05 is 13 << 9 | 2 << 5 | 4 = 0x1A44. A date can
  // be valid and still not pack: 1979 and 2108 lie outside the seven-bit year and give 0xFFFF, as
  // invalid dates do. 1900-02-29 passes as valid although the Gregorian calendar has no such day.
  for (const Case& c : cases) {
    EXPECT_EQ(ValidDate(c.year, c.month, c.day), c.valid) << c.year << '-' << c.month << '-' << c.day;
    EXPECT_EQ(PackDate(c.year, c.month, c.day), c.packed) << c.year << '-' << c.month << '-' << c.day;
  }
  // Here month and day count from 1, unlike in PackDate: 13 << 9 | 6 << 5 | 15 = 0x1ACF. The time
  // is 14 << 11 | 30 << 5 = 0x73C0.
  EXPECT_EQ(PackDosDateTime(1993, 6, 15, 14, 30, 0), (0x1ACFu << 16) | 0x73C0u);
}

// AddBackslash drops trailing blanks first and leaves an empty text or one of 255 characters
// without a backslash. RemoveBackslash takes off one backslash and trims nothing. The trimming
// routines remove blanks but stop at a tab.
TEST(Routines, TextRoutines) {
  struct Case {
    std::string (*routine)(std::string_view);
    const char* name;
    std::string in, out;
  } cases[] = {
      {AddBackslash, "AddBackslash", "", ""},
      {AddBackslash, "AddBackslash", "   ", ""},
      {AddBackslash, "AddBackslash", "D:\\BBS  ", "D:\\BBS\\"},
      {AddBackslash, "AddBackslash", "D:\\", "D:\\"},
      {AddBackslash, "AddBackslash", std::string(255, 'x'), std::string(255, 'x')},
      {RemoveBackslash, "RemoveBackslash", "D:\\BBS\\\\", "D:\\BBS\\"},
      {RemoveBackslash, "RemoveBackslash", "D:\\", "D:"},
      {RemoveBackslash, "RemoveBackslash", "D:\\BBS \\", "D:\\BBS "},
      {RemoveBackslash, "RemoveBackslash", "", ""},
      {UpperText, "UpperText", "abz09!\x81\xE1{", "ABZ09!\x81\xE1{"},
      {TrimTrailing, "TrimTrailing", " a b \t  ", " a b \t"},
      {TrimTrailing, "TrimTrailing", "    ", ""},
      {TrimLeading, "TrimLeading", "   a b ", "a b "},
      {TrimLeading, "TrimLeading", "  ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.routine(c.in), c.out) << c.name << '(' << c.in << ')';
}

// Trailing blanks go a word at a time from the end: a text of any length
// with its last other character anywhere keeps exactly up to it.
TEST(Routines, TrimmedTrailingCutsOnlyTheTrailingBlanks) {
  for (size_t length = 0; length <= 40; ++length) {
    EXPECT_EQ(TrimmedTrailing(std::string(length, ' ')), "") << length;
    for (size_t last = 0; last < length; ++last) {
      std::string text(length, ' ');
      // The 'a' in front makes the blanks between it and `last` inner ones, which must stay:
      // length 12 with last 3 keeps 4 characters. With last 0 the next line overwrites it.
      text[0] = 'a';
      text[last] = '\xFF';
      EXPECT_EQ(TrimmedTrailing(text), text.substr(0, last + 1)) << length << " " << last;
    }
  }
}

TEST(Routines, NumbersAndBits) {
  EXPECT_EQ(NumberText(0), "0");
  EXPECT_EQ(NumberText(-12), "-12");
  EXPECT_EQ(ZeroPadNumber(7, 3), "007");
  EXPECT_EQ(ZeroPadNumber(1234, 3), "1234");
  // The zeros go in front of the sign, since the number's finished text is what gets padded.
  EXPECT_EQ(ZeroPadNumber(-5, 4), "00-5");
  EXPECT_EQ(ZeroPadNumber(5, 0), "5");
  EXPECT_TRUE(BitIsSet(15, 0x8000));
  EXPECT_FALSE(BitIsSet(0, 0xFFFE));
  uint8_t flags = 0x10;
  SetBit(3, true, flags);
  EXPECT_EQ(flags, 0x18);
  SetBit(4, false, flags);
  EXPECT_EQ(flags, 0x08);
  SetBit(8, true, flags);  // beyond the byte: nothing changes
  EXPECT_EQ(flags, 0x08);
}

TEST(Routines, FileListNameAndFileExists) {
  harness::TempTree t;
  t.MakeDir("files/AREA1");
  Text<60> base;
  base.set(t.root() + "/files\\");
  ToBytes(base, SystemConfig.data() + 513);
  struct Case {
    uint16_t area;
    const char* tail;
  } cases[] = {{1, "AREA1\\FILE001.BBS"},    {7, "AREA1\\FILE007.BBS"},   {100, "AREA1\\FILE100.BBS"},
               {101, "AREA2\\FILE101.BBS"},  {301, "AREA4\\FILE301.BBS"}, {400, "AREA4\\FILE400.BBS"},
               {1000, "AREA10\\FILE100.BBS"}};
  // A folder holds a hundred areas: 100 is still in AREA1, 101 begins AREA2, and 1000 falls in
  // AREA10. The file's number has three digits, so 1000 is cut to 100.
  for (const Case& c : cases) EXPECT_EQ(FileListName(c.area), t.root() + "/files\\" + c.tail);

  // A folder counts as existing, and the case of the names does not matter. SearchError then tells
  // a missing file (2) from a missing folder (3).
  EXPECT_TRUE(FileExists(t.root() + "/FILES/area1"));
  EXPECT_EQ(SearchError, 0);
  EXPECT_FALSE(FileExists(t.root() + "/files/AREA1/NONE.BBS"));
  EXPECT_EQ(SearchError, 2);
  EXPECT_FALSE(FileExists(t.root() + "/nodir/NONE.BBS"));
  EXPECT_EQ(SearchError, 3);
}

TEST(Record, FieldTypesAreLittleEndianAndCountedTextsCut) {
  struct Sample {
    Word w;
    LongInt l;
    Text<5> t;
  };
  static_assert(sizeof(Sample) == 12 && alignof(Sample) == 1);
  Sample s = ZeroRecord<Sample>();
  s.w = 0x1234;
  s.l = -2;
  s.t.set("abcdefgh");
  unsigned char b[12];
  ToBytes(s, b);
  // The literal is split after \x05 because the hex escape would otherwise take in the letters a
  // to e as further digits.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 12), std::string("\x34\x12\xFE\xFF\xFF\xFF\x05"
                                                                     "abcde",
                                                                     12));
  // Byte 6 is the text's length byte, behind the 2 bytes of `w` and the 4 of `l`.
  b[6] = 200;  // a damaged length counts as the field's width
  EXPECT_EQ(FromBytes<Sample>(b).t.str(), "abcde");
  EXPECT_EQ(static_cast<int32_t>(FromBytes<Sample>(b).l), -2);
}

// A text set a masked word at a time is the text set from the view, the
// bytes behind it 0, whatever the text held before, for every count, for
// a source narrower and one wider than the text, and fields of whole and
// of part words.
TEST(Record, TextSetByWordsIsTheZeroFilledText) {
  std::array<unsigned char, 30> source;
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<unsigned char>(0xA0 + i);
  auto check = [&](auto text, auto from) {
    // Counts run two past the source, so that a count too large must be cut to the source's size
    // as well.
    for (size_t count = 0; count <= from.size() + 2; ++count) {
      auto expected = text, got = text;
      // A fill other than 0 makes a byte that was not cleared show up in the comparison.
      std::memset(&expected, 0x5A, sizeof expected);
      std::memset(&got, 0x5A, sizeof got);
      expected.set_zero_filled(
          std::string_view(reinterpret_cast<const char*>(from.data()), std::min(count, from.size())));
      got.set_zero_filled(from, count);
      ASSERT_EQ(std::memcmp(&expected, &got, sizeof got), 0)
          << sizeof got << " " << from.size() << " " << count;
    }
  };
  const std::span<const unsigned char, 30> all(source);
  check(qlx::Text<35>{}, all);
  check(qlx::Text<25>{}, all);
  check(qlx::Text<15>{}, all.first<15>());
  check(qlx::Text<14>{}, all.first<21>());
  check(qlx::Text<24>{}, all.first<24>());
  check(qlx::Text<8>{}, all.first<8>());
}

}  // namespace
