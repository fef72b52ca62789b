// GRINTAL end to end: master directories of fixed columns built here, the
// file lists read back record by record.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"

namespace filebases_test {
namespace {

using harness::kBullet;
using harness::Packed;

// Carries its own newline, so expected output is built by joining these lines directly.
std::string Bullet(std::string_view text) { return std::string(kBullet) + std::string(text) + "\n"; }

// The second newline is the blank line after the banner, which refusals print too.
const std::string kBanner = Bullet("RBBS MASTER.DIR to Quilex Files Converter V1.00") + "\n";
// Expected right behind the "Creating" line of a list whose category is not a number from 1 to
// 400; such a list has the category text in its name instead of an area number.
const std::string kRename = Bullet("This File MUST be renamed later to a Valid File List");

// Pads but never cuts: a text longer than its width pushes the later columns to the right, so test
// data must fit its fields.
std::string Left(std::string_view s, size_t width) {
  std::string t(s);
  if (t.size() < width) t.append(width - t.size(), ' ');
  return t;
}
std::string Right(std::string_view s, size_t width) {
  std::string t(s);
  if (t.size() < width) t.insert(0, width - t.size(), ' ');
  return t;
}

// A master directory line: name, size right-aligned, mm-dd-yy, the
// description from column 34, the category in columns 77 to 79.
std::string Line(std::string_view name, std::string_view size, std::string_view date,
                 std::string_view description, std::string_view category) {
  // The widths add up to the columns: 12 + 9 + 2 + 8 + 2 = 33 puts the description at column 34,
  // and its 43 characters put the category at column 77.
  return Left(name, 12) + Right(size, 9) + "  " + Left(date, 8) + "  " + Left(description, 43) +
         std::string(category);
}

class Grintal : public ::testing::Test {
 protected:
  harness::RunResult Run() { return install.Run("grintal", {master}); }
  // Decodes through ListEntries, so reading a list also checks the uploader and the reserved bytes
  // of its records.
  std::vector<ListEntry> List(std::string_view name) {
    return ListEntries(install.tree.Read("QLX/FILES/" + std::string(name)));
  }
  // Stands directly before "AREA1\\..." in the expected messages, so the configured path has to
  // end in its separator.
  std::string Base() const { return install.config.file_base_path; }

  harness::Installation install;
  // Initialised from install.tree, so it must stay declared below install: members are built in
  // declaration order.
  const std::string master = install.tree.path("RBBS/MASTER90.DIR");
};

TEST_F(Grintal, ColumnsAndCategories) {
  // Area 7 has a list before the run, so GAME.ZIP must land behind this record and FILE007.BBS
  // must get no "Creating" line.
  const ListEntry old = {"OLD.ZIP", "from before", 1, Packed(1990, 1, 1)};
  install.tree.Write("QLX/FILES/AREA1/FILE007.BBS", ListRecord(old));
  // "$1F" reads as size 31 and "$10" as area 16, while "800 " with a blank behind it reads as 0.
  // The two bookkeeping names in capitals leave no record. The empty line has no category and
  // still makes a record. The SHORT.ZIP line is 30 characters long, one short of a whole date.
  const std::vector<std::string> lines = {
      Line("util.zip", "800", "01-15-93", "Utilities for all", "  5"),
      Line("GAME.ZIP", "12345", "07-04-05", "  Indented, trailing   ", "  7"),
      Line("second.arc", "$1F", "12-31-99", std::string(43, 'd'), "  5") + "beyond column 79",
      Line("BLANK.ZIP", "800 ", "02-30-93", "size with a blank behind", "100"),
      Line("\\FMS.LST", "1", "01-01-90", "bookkeeping", "  5"),
      Line("ALL  \\FMS", "1", "01-01-90", "bookkeeping", "  5"),
      Line("\\fms.lst", "1", "01-01-90", "lower case is a file", "101"),
      Line("LAST.ZIP", "7", "01-01-80", "the last area", "400"),
      Line("HEX.ZIP", "-2", "01-01-90", "category in hexadecimal", "$10"),
      Line("ABC.ZIP", "1", "01-01-90", "", "ABC"),
      Line("ZERO.ZIP", "1", "01-01-90", "", "  0"),
      Line("ABOVE.ZIP", "1", "01-01-90", "", "401"),
      Line("NOCAT.ZIP", "1", "01-01-90", "", "   "),
      "",
      "SHORT.ZIP          12  01-15-9",
      Line("THIRD.ZIP", "3", "02-29-00", "back to five", "  5"),
  };
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // AFTER.ZIP is a well-formed line for area 5; its absence from FILE005.BBS below shows that
  // reading stops at the 0x1A byte.
  install.tree.Write("RBBS/MASTER90.DIR", text + "\x1A" + Line("AFTER.ZIP", "1", "", "", "  5"));

  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The "Creating" lines follow the order in which new lists are first needed, one for each: area
  // 5 gets three records but is announced once.
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILESXXX.QLX from " + master) +
                       Bullet("Creating " + Base() + "AREA1\\FILE005.BBS") +
                       Bullet("Creating " + Base() + "AREA1\\FILE100.BBS") +
                       Bullet("Creating " + Base() + "AREA2\\FILE101.BBS") +
                       Bullet("Creating " + Base() + "AREA4\\FILE400.BBS") +
                       Bullet("Creating " + Base() + "AREA1\\FILE016.BBS") +
                       Bullet("Creating " + Base() + "FILEABC.QLX") + kRename +
                       Bullet("Creating " + Base() + "FILE  0.QLX") + kRename +
                       Bullet("Creating " + Base() + "FILE401.QLX") + kRename +
                       Bullet("Creating " + Base() + "FILE   .QLX") + kRename +
                       Bullet("Creating " + Base() + "FILE.QLX") + kRename + Bullet("Finished Conversion"));

  EXPECT_EQ(List("AREA1/FILE005.BBS"),
            (std::vector<ListEntry>{{"UTIL.ZIP", "Utilities for all", 800, Packed(1993, 1, 15)},
                                    {"SECOND.ARC", std::string(43, 'd'), 31, Packed(1999, 12, 31)},
                                    {"THIRD.ZIP", "back to five", 3, Packed(2000, 2, 29)}}));
  // The trailing blanks of the description are dropped and the two leading ones kept; year 05 is
  // 2005.
  EXPECT_EQ(List("AREA1/FILE007.BBS"),
            (std::vector<ListEntry>{old, {"GAME.ZIP", "  Indented, trailing", 12345, Packed(2005, 7, 4)}}));
  // 30 February gives the date 0xFFFF, and the entry is kept.
  EXPECT_EQ(List("AREA1/FILE100.BBS"),
            (std::vector<ListEntry>{{"BLANK.ZIP", "size with a blank behind", 0, 0xFFFF}}));
  // The bookkeeping names are matched as typed; the name turns to capitals only in the record.
  EXPECT_EQ(List("AREA2/FILE101.BBS"),
            (std::vector<ListEntry>{{"\\FMS.LST", "lower case is a file", 1, Packed(1990, 1, 1)}}));
  EXPECT_EQ(List("AREA4/FILE400.BBS"),
            (std::vector<ListEntry>{{"LAST.ZIP", "the last area", 7, Packed(1980, 1, 1)}}));
  EXPECT_EQ(List("AREA1/FILE016.BBS"),
            (std::vector<ListEntry>{{"HEX.ZIP", "category in hexadecimal", -2, Packed(1990, 1, 1)}}));
  // The next four lists hold this record, differing only in the name that named() fills into a
  // copy.
  const ListEntry one_1990 = {"", "", 1, Packed(1990, 1, 1)};
  auto named = [&](const char* name) {
    ListEntry e = one_1990;
    e.name = name;
    return std::vector<ListEntry>{e};
  };
  EXPECT_EQ(List("FILEABC.QLX"), named("ABC.ZIP"));
  EXPECT_EQ(List("FILE  0.QLX"), named("ZERO.ZIP"));
  EXPECT_EQ(List("FILE401.QLX"), named("ABOVE.ZIP"));
  EXPECT_EQ(List("FILE   .QLX"), named("NOCAT.ZIP"));
  // Both lines end before column 77 and so share FILE.QLX; three blanks in the category columns
  // are a category of their own and led to "FILE   .QLX".
  EXPECT_EQ(List("FILE.QLX"), (std::vector<ListEntry>{{"", "", 0, 0xFFFF}, {"SHORT.ZIP", "", 12, 0xFFFF}}));
  EXPECT_EQ(install.tree.List("QLX/FILES/AREA3"), std::vector<std::string>{});
}

TEST_F(Grintal, ASecondRunDoublesEveryRecord) {
  // Categories 1 and 200 go to two area directories and XYZ to an unnumbered list, so appending is
  // checked for both kinds.
  install.tree.Write("RBBS/MASTER90.DIR", Line("A.ZIP", "1", "01-01-90", "a", "  1") + "\r\n" +
                                              Line("B.ZIP", "2", "01-01-91", "b", "200") + "\r\n" +
                                              Line("C.ZIP", "3", "01-01-92", "c", "  1") + "\r\n" +
                                              Line("D.ZIP", "4", "01-01-93", "d", "XYZ") + "\r\n");
  ASSERT_EQ(Run().exit_code, 0);
  const char* const kLists[] = {"AREA1/FILE001.BBS", "AREA2/FILE200.BBS", "FILEXYZ.QLX"};
  std::vector<Bytes> first;
  for (const char* name : kLists) first.push_back(install.tree.Read("QLX/FILES/" + std::string(name)));

  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The lists exist by now, so neither a "Creating" nor a rename line appears, not even for
  // FILEXYZ.QLX.
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILESXXX.QLX from " + master) + Bullet("Finished Conversion"));
  for (size_t k = 0; k < first.size(); ++k) {
    SCOPED_TRACE(kLists[k]);
    // The first content stands twice as a whole: FILE001.BBS holds A, C, A, C.
    EXPECT_EQ(install.tree.Read("QLX/FILES/" + std::string(kLists[k])), first[k] + first[k]);
  }
}

TEST_F(Grintal, Refusals) {
  // A readable master is in place, so the usage refusals come from the argument count alone; "-N1"
  // counts as an argument.
  install.tree.Write("RBBS/MASTER90.DIR", Line("A.ZIP", "1", "01-01-90", "a", "  1") + "\r\n");
  const std::string usage = kBanner +
                            "Invalid Command Line Format.\nFormat...\nGRINTAL <MASTER.DIR>\n"
                            "eg. GRINTAL C:\\RBBS\\MASTER90.DIR\n";
  harness::RunResult r = install.Run("grintal", {});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, usage);
  r = install.Run("grintal", {master, "-N1"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, usage);
  EXPECT_EQ(install.tree.List("QLX/FILES"), std::vector<std::string>{});

  const std::string missing = install.tree.path("RBBS/MISSING.DIR");
  r = install.Run("grintal", {missing});
  EXPECT_EQ(r.exit_code, 0);
  // A master that does not exist is no error: the run makes the four area directories, writes no
  // list and finishes with exit code 0.
  EXPECT_EQ(r.out, kBanner + Bullet("Creating FILESXXX.QLX from " + missing) + Bullet("Finished Conversion"));
  EXPECT_EQ(install.tree.List("QLX/FILES"), (std::vector<std::string>{"AREA1", "AREA2", "AREA3", "AREA4"}));
  for (const char* area : {"AREA1", "AREA2", "AREA3", "AREA4"})
    EXPECT_EQ(install.tree.List(std::string("QLX/FILES/") + area), std::vector<std::string>{});

  // A directory under the master's name cannot be opened as a file, which ends in run-time error 5
  // instead of passing as absent.
  install.tree.MakeDir("RBBS/FOLDER.DIR");
  r = install.Run("grintal", {install.tree.path("RBBS/FOLDER.DIR")});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.err, "Runtime error 5 at open " + install.tree.path("RBBS/FOLDER.DIR") + ".\n");

  // This directory must not exist: the run then stops before it announces the master.
  install.config.file_base_path = install.tree.path("QLX/NOFILES") + "\\";
  r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + Bullet("Can Not find filebase path"));
  EXPECT_FALSE(install.tree.Exists("QLX/NOFILES"));
}

}  // namespace
// A category code is part of a file name in the file base directory: a
// separator, colon or NUL in it stands as "_", so the list stays there.
TEST_F(Grintal, CategoryCodesNeverLeadOutOfTheFileBaseDirectory) {
  // With these directories present, a separator taken over from the code would find a place to
  // write: "\AB" would give FILE\AB.QLX inside FILE.
  install.tree.MakeDir("QLX/FILES/FILE");
  install.tree.MakeDir("QLX/FILES/FILE..");
  // The list name doubles as the file name in the line; its 11 characters fit the 12 columns, so
  // each record tells which list it belongs to. The NUL code needs the explicit length 3, as a
  // plain literal would end at the NUL.
  const struct {
    std::string code, list;
  } cases[] = {
      {"\\AB", "FILE_AB.QLX"},
      {"A:B", "FILEA_B.QLX"},
      {"/..", "FILE_...QLX"},
      {"..\\", "FILE.._.QLX"},
      {std::string("C\0D", 3), "FILEC_D.QLX"},
  };
  std::string text, expected = kBanner + Bullet("Creating FILESXXX.QLX from " + master);
  for (const auto& c : cases) {
    text += Line(c.list, "1", "01-01-90", "", c.code) + "\r\n";
    expected += Bullet("Creating " + Base() + c.list) + kRename;
  }
  install.tree.Write("RBBS/MASTER90.DIR", text);
  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, expected + Bullet("Finished Conversion"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(List(c.list), (std::vector<ListEntry>{{c.list, "", 1, Packed(1990, 1, 1)}}));
  }
  EXPECT_EQ(install.tree.List("QLX/FILES/FILE"), std::vector<std::string>{});
  EXPECT_EQ(install.tree.List("QLX/FILES/FILE.."), std::vector<std::string>{});
}

}  // namespace filebases_test
