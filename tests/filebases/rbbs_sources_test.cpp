// The date columns of the master directory, case by case; the other
// columns are checked end to end through the program.
#include "filebases/rbbs_sources.h"

#include <gtest/gtest.h>

namespace qlx {
namespace {

uint16_t Packed(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | ((month - 1) << 5) | (day - 1));
}

TEST(MasterDirectoryDate, ReadsMonthDayAndTwoDigitYear) {
  struct Case {
    const char* field;  // columns 22 to 31 as the line holds them
    uint16_t date;
  };
  const Case cases[] = {
      {"  01-15-93", Packed(1993, 1, 15)},
      {"xx01/15/93", Packed(1993, 1, 15)},  // 22, 23, 26 and 29 are not looked at
      {"  12-31-80", Packed(1980, 12, 31)},
      {"  01-01-99", Packed(1999, 1, 1)},
      {"  01-01-00", Packed(2000, 1, 1)},
      {"  03-04-05", Packed(2005, 3, 4)},
      {"  12-31-79", Packed(2079, 12, 31)},
      {"  02-29-92", Packed(1992, 2, 29)},
      {"  02-29-00", Packed(2000, 2, 29)},
      {"   1- 5-93", Packed(1993, 1, 5)},  // leading blanks read as a number
      {"  02-29-93", 0xFFFF},
      {"  02-30-92", 0xFFFF},
      {"  13-01-93", 0xFFFF},
      {"  00-01-93", 0xFFFF},
      {"  01-00-93", 0xFFFF},
      {"  ab-15-93", 0xFFFF},
      {"  01-15- 3", 0xFFFF},  // a year needs both digits
      {"  01-15-+3", 0xFFFF},
      {"  -1-15-93", 0xFFFF},
      {"          ", 0xFFFF},
      {"  01-15-9", 0xFFFF},  // the line ends before column 31
      {"", 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(MasterDirectoryDate(c.field), c.date);
  }
}

TEST(SplitMasterDirectoryLine, FieldsEndWhereTheLineEnds) {
  MasterDirectoryLine line = SplitMasterDirectoryLine("NAME.ZIP           80");
  EXPECT_EQ(line.name, "NAME.ZIP    ");
  EXPECT_EQ(line.size, "       80");
  EXPECT_EQ(line.date, "");
  EXPECT_EQ(line.description, "");
  EXPECT_EQ(line.category, "");

  std::string full = std::string(12, 'n') + std::string(9, 's') + std::string(10, 'd') +
                     std::string(45, 'x') + "123" + "beyond";
  line = SplitMasterDirectoryLine(full);
  EXPECT_EQ(line.description, std::string(45, 'x'));
  EXPECT_EQ(line.category, "123");
}

}  // namespace
}  // namespace qlx
