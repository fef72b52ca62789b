// HURMOLD end to end: LIDX.DEF and DIR.CAT built here, both tables read
// back byte for byte.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"

namespace filebases_test {
namespace {

using harness::kBullet;

std::string Bullet(std::string_view text) { return std::string(kBullet) + std::string(text) + "\n"; }

// Ends in a blank line, as the first newline closes the banner line itself.
const std::string kBanner = Bullet("RBBS to Quilex Files Converter") + "\n";

class Hurmold : public ::testing::Test {
 protected:
  // The argument is the directory; the program looks for LIDX.DEF and DIR.CAT in it by itself.
  harness::RunResult Run() { return install.Run("hurmold", {install.tree.path("RBBS")}); }
  Bytes Table(std::string_view name) { return install.tree.Read("QLX/" + std::string(name)); }
  harness::Installation install;
};

TEST_F(Hurmold, WritesBothTablesByteForByte) {
  // 10 + 50 characters fill the 60 that a directory can hold, so the expected record has no room
  // for a final backslash and the tail is cut.
  const std::string long60 = std::string("/srv/rbbs/") + std::string(50, 'x');
  // Empty and blank lines leave no record. Leading blanks stay, trailing ones go, and a backslash
  // is added unless one is there. The 59 letters and a blank make 60 characters; the blank is
  // trimmed, which leaves room for the backslash. The 0x1A stands in a literal of its own because
  // the "c" behind it would otherwise be read as another hex digit.
  install.tree.Write("RBBS/LIDX.DEF",
                     "c:\\rbbs\\files\\util\r\n"
                     "\r\n"
                     "  d:\\games\\  \r\n"
                     "     \r\n" +
                         long60 + "tail beyond sixty\r\n" + std::string(59, 'a') +
                         " beyond\r\n"
                         "/srv/files/\r\n"
                         "\x1A"
                         "c:\\after\\end\r\n");
  struct NameCase {
    std::string line;
    int area;  // the area whose record the line leaves, 0 for none
    std::string name;
  };
  // 65547 is 65536 + 11, so a number cut to 16 bits would name area 11, which must stay unnamed.
  // "Old" is marked 0 because the later line for area 20 replaces it. "$32" is 50. A comma inside
  // the first field shifts the number out of its place, while commas in the name are kept. Names
  // are cut at 30 characters.
  const std::vector<NameCase> cases = {
      {R"("UTIL","12","Utilities")", 12, "Utilities"},
      {R"("X","7","Games, Arcade and more")", 7, "Games, Arcade and more"},
      {R"("X","0","Zero")", 0, ""},
      {R"("X","401","Above")", 0, ""},
      {R"("X","12A","Not a number")", 0, ""},
      {R"("X","","Nothing")", 0, ""},
      {R"("X","65547","Beyond a word")", 0, ""},
      {R"("X","20","Old")", 0, ""},
      {R"("X","20","New")", 20, "New"},
      {R"("X","30","A name of more than thirty characters")", 30, "A name of more than thirty cha"},
      {R"("X"," 40","Blank before the number")", 40, "Blank before the number"},
      {R"("X","$32","Hexadecimal")", 50, "Hexadecimal"},
      {R"("X","70","Blanks behind  ")", 70, "Blanks behind  "},
      {R"("A,B","80","Comma in the first field")", 0, ""},
      {R"(No comma at all)", 0, ""},
      {R"("X","1","First")", 1, "First"},
      {R"("X","400","Last")", 400, "Last"},
  };
  std::string dir_cat;
  for (const NameCase& c : cases) dir_cat += c.line + "\r\n";
  install.tree.Write("RBBS/DIR.CAT", dir_cat);

  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILEPATH.QLX from LIDX.DEF") +
                       Bullet("Creating FILES.QLX from DIR.CAT") + Bullet("Finished Conversion"));

  // Directories are stored in capitals with path area 1. "/SRV/FILES/" still gets its backslash,
  // as a final slash does not count as one. The records up to 400 are place holders.
  std::vector<Bytes> paths = {
      PathRecord("C:\\RBBS\\FILES\\UTIL\\", 0, {}, 1),
      PathRecord("  D:\\GAMES\\", 0, {}, 1),
      PathRecord(harness::Bytes("/SRV/RBBS/") + std::string(50, 'X'), 0, {}, 1),
      PathRecord(std::string(59, 'A') + "\\", 0, {}, 1),
      PathRecord("/SRV/FILES/\\", 0, {}, 1),
  };
  while (paths.size() < 400) paths.push_back(EmptyPath(1));
  ExpectRecords(Table("FILEPATH.QLX"), kPathRecord, paths);

  // Starts from 400 unnamed areas and overlays the expected names at index area - 1, so a name
  // written by a line marked 0 shows up as a differing record.
  std::vector<Bytes> areas;
  for (uint16_t k = 1; k <= 400; ++k) areas.push_back(EmptyArea(k));
  for (const NameCase& c : cases) {
    if (c.area != 0) areas[c.area - 1] = NamedEmptyArea(c.name, static_cast<uint16_t>(c.area));
  }
  ExpectRecords(Table("FILES.QLX"), kAreaRecord, areas);
}

TEST_F(Hurmold, MoreThan400DirectoriesGetNoPlaceHolders) {
  std::string lidx;
  // Three more than the 400 records a shorter table is filled up to; all 403 must be kept.
  for (int k = 1; k <= 403; ++k) lidx += "c:\\d" + std::to_string(k) + "\r\n";
  install.tree.Write("RBBS/LIDX.DEF", lidx);
  install.tree.Write("RBBS/DIR.CAT", "");
  ASSERT_EQ(Run().exit_code, 0);
  std::vector<Bytes> paths = harness::Records(Table("FILEPATH.QLX"), kPathRecord);
  // Has to stop the test on a wrong count, since index 402 is read next.
  ASSERT_EQ(paths.size(), 403u);
  EXPECT_EQ(paths[402], PathRecord("C:\\D403\\", 0, {}, 1));
}

TEST_F(Hurmold, MissingDirCatLeaves400UnnamedAreas) {
  install.tree.Write("RBBS/LIDX.DEF", "c:\\files\r\n");
  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The run ends with the message instead of "Finished Conversion", yet both tables are complete
  // with 400 records.
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILEPATH.QLX from LIDX.DEF") +
                       Bullet("Creating FILES.QLX from DIR.CAT") + Bullet("Can Not Locate DIR.CAT"));
  std::vector<Bytes> areas;
  for (uint16_t k = 1; k <= 400; ++k) areas.push_back(EmptyArea(k));
  ExpectRecords(Table("FILES.QLX"), kAreaRecord, areas);
  EXPECT_EQ(harness::Records(Table("FILEPATH.QLX"), kPathRecord).size(), 400u);
}

TEST_F(Hurmold, Refusals) {
  const std::string usage = kBanner + "Invalid Command Line Format.\nFormat...\nHURMOLD <RBBSPATH>\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  // The directory exists but is empty, so the last case is about the absent LIDX.DEF and not about
  // the path.
  install.tree.MakeDir("RBBS");
  const Case cases[] = {
      {"no argument", {}, usage},
      {"two arguments", {install.tree.path("RBBS"), "-N2"}, usage},
      {"no LIDX.DEF", {install.tree.path("RBBS")}, kBanner + Bullet("Can Not Locate LIDX.DEF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::RunResult r = install.Run("hurmold", c.args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    // The cases share one installation, whose listing must stay as it was: a refusal creates
    // neither table.
    EXPECT_EQ(install.tree.List("QLX"),
              (std::vector<std::string>{"CONFIG.QLX", "FILES", "MENUS", "MSGS", "USERS"}));
  }
}

TEST_F(Hurmold, RefusesAListThatCannotBeOpenedOrATableThatCannotBeCreated) {
  // A directory named LIDX.DEF passes the check for presence, so the "Creating" line appears
  // before the open fails. This message carries no bullet, unlike the one for an absent file.
  install.tree.MakeDir("RBBS/LIDX.DEF");
  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILEPATH.QLX from LIDX.DEF") + "Can Not Locate LIDX.DEF\n");

  harness::Installation other;
  other.tree.Write("RBBS/LIDX.DEF", "c:\\files\r\n");
  // A directory in the table's place makes creating it fail; the run must stop there and leave
  // FILES.QLX unwritten.
  other.tree.MakeDir("QLX/FILEPATH.QLX");
  r = other.Run("hurmold", {other.tree.path("RBBS")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILEPATH.QLX from LIDX.DEF") + "Can Not Create FILEPATH.QLX\n");
  EXPECT_FALSE(other.tree.Exists("QLX/FILES.QLX"));
}

TEST_F(Hurmold, ASecondRunReplacesBothTables) {
  // Two directories and area 3 now, one directory and area 4 in the second run: anything left of
  // the first run would show in the second path and in area 3.
  install.tree.Write("RBBS/LIDX.DEF", "c:\\one\r\nc:\\two\r\n");
  install.tree.Write("RBBS/DIR.CAT", "\"X\",\"3\",\"Three\"\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  install.tree.Write("RBBS/LIDX.DEF", "c:\\new\r\n");
  install.tree.Write("RBBS/DIR.CAT", "\"X\",\"4\",\"Four\"\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  std::vector<Bytes> paths = harness::Records(Table("FILEPATH.QLX"), kPathRecord);
  ASSERT_EQ(paths.size(), 400u);
  EXPECT_EQ(paths[0], PathRecord("C:\\NEW\\", 0, {}, 1));
  // "C:\TWO\" of the first run has to be gone, replaced by a place holder.
  EXPECT_EQ(paths[1], EmptyPath(1));
  std::vector<Bytes> areas = harness::Records(Table("FILES.QLX"), kAreaRecord);
  ASSERT_EQ(areas.size(), 400u);
  EXPECT_EQ(areas[2], EmptyArea(3));
  EXPECT_EQ(areas[3], NamedEmptyArea("Four", 4));
}

}  // namespace
}  // namespace filebases_test
