// End-to-end runs of PAXTILE, NEBROFT and SULPADE: the command-line checks
// in their order, and the file lists they write.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::Bytes;
using harness::Installation;
using harness::kBullet;
using harness::RunResult;

// The fields fill it without a gap: name at 0 (length byte and 12 characters), description at 13
// (length byte and 50), size at 64, date at 68, reserved bytes at 70 and 71, uploader at 72, a
// last word at 108.
constexpr size_t kRecordSize = 110;

// Ends each line with a newline, so an empty string in the list stands for a blank line of output.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Adds no newline; the result goes through Lines, which does.
std::string Bullet(const std::string& text) { return std::string(kBullet) + text; }

// A record as the tests compare it; the fixed fields are checked on decoding.
struct Entry {
  std::string name;
  std::string description;
  // Signed as in the record, so a size that wrapped would compare as a negative number.
  int32_t size;
  // Packed as year since 1980, month and day, the last two counted from 0.
  uint16_t date;
  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print the records readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.name << ", \"" << e.description << "\", " << e.size << ", " << e.date << "}";
}

// The checks on the fixed fields are EXPECTs, so a bad record is reported and the remaining ones
// are still decoded and compared.
std::vector<Entry> Decode(const Bytes& file) {
  std::vector<Entry> entries;
  for (const Bytes& r : harness::Records(file, kRecordSize)) {
    EXPECT_EQ(harness::U8(r, 70), 0);
    EXPECT_EQ(harness::U8(r, 71), 0);
    EXPECT_EQ(harness::U16(r, 108), 0);
    EXPECT_EQ(harness::CountedText(r, 72), "Sysop");
    entries.push_back(
        {harness::CountedText(r, 0), harness::CountedText(r, 13), harness::I32(r, 64), harness::U16(r, 68)});
  }
  return entries;
}

// Shared ground of the fixtures for the three programs: a download directory DL whose files have
// known sizes and dates, and the list of an area read back as entries. googletest builds it anew
// for each test, so each starts with its own installation.
class ListConverter : public ::testing::Test {
 protected:
  // The file list of an area, relative to the tree.
  static std::string ListOf(int area) {
    std::string number = std::to_string(area);
    // Pads to three digits, 5 becoming "005". The min keeps the unsigned subtraction from wrapping
    // for a number of more than three digits.
    number.insert(0, 3 - std::min<size_t>(3, number.size()), '0');
    // Each directory takes a hundred areas, the hundredth included: 100 gives 99 / 100 + 1 = 1 and
    // 101 gives 100 / 100 + 1 = 2.
    return "QLX/FILES/AREA" + std::to_string((area - 1) / 100 + 1) + "/FILE" + number + ".BBS";
  }

  std::vector<Entry> Entries(int area) { return Decode(inst.tree.Read(ListOf(area))); }

  // A file of the download directory with a known date.
  void AddFile(const std::string& name, size_t size, int year = 1994, int month = 3, int day = 15) {
    // The content goes first, because writing the file would set its time anew and undo the date.
    inst.tree.Write("DL/" + name, Bytes(size, 'x'));
    inst.tree.SetMtime("DL/" + name, year, month, day);
  }

  bool AreaDirectoriesMade() {
    for (const char* d : {"AREA1", "AREA2", "AREA3", "AREA4"})
      if (!inst.tree.Exists(std::string("QLX/FILES/") + d)) return false;
    return true;
  }

  // Has no final separator; tests about one add it themselves.
  std::string Dl() const { return inst.tree.path("DL"); }

  Installation inst;
};

// ----------------------------------------------------------- PAXTILE, NEBROFT

struct FilesBbsProgram {
  // One row of the table that lets the same tests run against both programs.
  const char* program;
  // Without the version number, which Banner() adds.
  const char* banner;
  const char* usage;
  // True if a listed file that is not found still gets a record, with size 0 and the date of the
  // run.
  bool keeps_missing;
};

const FilesBbsProgram kFilesBbsPrograms[] = {
    {"paxtile", "FILES.BBS to FILEXXX.BBS Converter for Quilex V",
     "PAXTILE <FBBSPATH> <File Area Number 1-400> [<descrip start (def 14)>]", false},
    {"nebroft", "FILES.BBS (Offline Files) to FILEXXX.BBS Converter for Quilex V",
     "NEBROFT <FBBSPATH> <File Area Number 1-400> [<descrip start (def 14)>]", true},
};

// googletest finds this by name and prints the program instead of the bytes of the struct.
void PrintTo(const FilesBbsProgram& p, std::ostream* os) { *os << p.program; }

class FilesBbsConverter : public ListConverter, public ::testing::WithParamInterface<FilesBbsProgram> {
 protected:
  // The table's text ends in "V", so adding "1.00" completes the version; the empty string is the
  // blank line below the banner.
  std::string Banner() const { return Lines({Bullet(GetParam().banner + std::string("1.00")), ""}); }
  RunResult Run(const std::vector<std::string>& args) { return inst.Run(GetParam().program, args); }
};

TEST_P(FilesBbsConverter, RefusesAWrongArgumentCountWithTheUsageLines) {
  // The list is there, so the refusals come from the argument count alone.
  inst.tree.Write("DL/FILES.BBS", "A.ZIP\r\n");
  std::string usage = Lines({"Invalid Command Line Format.", "Format...", GetParam().usage});
  // None, one and four arguments are wrong, which leaves two or three. A switch such as "-N2" is
  // counted like the others, so it makes a fourth here.
  for (std::vector<std::string> args :
       {std::vector<std::string>{}, {Dl()}, {Dl(), "1", "14", "x"}, {Dl(), "1", "14", "-N2"}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Banner() + usage) << testing::PrintToString(args);
  }
  // The count is checked before the area directories are made.
  EXPECT_FALSE(inst.tree.Exists("QLX/FILES/AREA1"));
}

// The expected order is area number, file base, making of the area directories, description
// column, list. Cases with two wrong values pin it down: only the message of the earlier check may
// appear.
TEST_P(FilesBbsConverter, RefusesInTheOrderOfItsChecks) {
  const std::string area = "File Area Number MUST be from 1 to 400.";
  const std::string base = Bullet("Can Not find filebase path");
  // Two lines of output, unlike the one-line messages beside it; the cases use 13 and 61, the
  // values just outside the range.
  const std::string column =
      Lines({Bullet("Invalid Description starting pos."), Bullet("Must be from 14 to 60.")});
  const std::string no_list = Bullet("FILES.BBS Not Found");
  // The first argument only marks the place of the directory; the loop below puts in the path of
  // the case's own installation.
  struct Case {
    std::vector<std::string> args;
    bool list_present;
    bool file_base_present;
    std::string message;
    // Tells whether the run got past the file base check, after which the directories are made
    // even if a later check refuses.
    bool areas_made;
  } cases[] = {
      {{Dl(), "0"}, true, true, Lines({area}), false},
      {{Dl(), "401"}, true, true, Lines({area}), false},
      {{Dl(), "5X"}, true, true, Lines({area}), false},
      {{Dl(), "0", "13"}, true, false, Lines({area}), false},  // the area before the file base
      {{Dl(), "5"}, true, false, Lines({base}), false},
      {{Dl(), "5", "13"}, true, false, Lines({base}), false},  // the file base before the column
      {{Dl(), "5", "13"}, true, true, column, true},
      {{Dl(), "5", "61"}, true, true, column, true},
      {{Dl(), "5", "20A"}, true, true, column, true},
      {{Dl(), "5", "-N2"}, true, true, column, true},  // the switch counts as the third
      {{Dl(), "5", "13"}, false, true, column, true},  // the column before the list
      {{Dl(), "5"}, false, true, Lines({no_list}), true},
  };
  for (const Case& c : cases) {
    // A new installation for each case, since area directories left by one case would spoil the
    // check for the next.
    Installation fresh(c.file_base_present);
    if (c.list_present) fresh.tree.Write("DL/FILES.BBS", "A.ZIP\r\n");
    // Needed where no list was written, so that DL itself exists and only FILES.BBS is absent.
    fresh.tree.MakeDir("DL");
    std::vector<std::string> args = c.args;
    args[0] = fresh.tree.path("DL");
    RunResult r = fresh.Run(GetParam().program, args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Banner() + c.message) << testing::PrintToString(c.args);
    EXPECT_EQ(fresh.tree.Exists("QLX/FILES/AREA4"), c.areas_made) << testing::PrintToString(c.args);
    // No refusal may leave a list, not even an empty one; area 5 is the valid number used in the
    // cases.
    EXPECT_FALSE(fresh.tree.Exists(ListOf(5)));
  }
}

TEST_P(FilesBbsConverter, PutsEachAreaInItsFolder) {
  AddFile("A.ZIP", 10);
  inst.tree.Write("DL/FILES.BBS", "A.ZIP        Alpha\r\n");
  // The numbers lie at the edges of the directories: 100 is the last of AREA1, 101 the first of
  // AREA2, 301 and 400 the ends of AREA4.
  for (int area : {1, 100, 101, 301, 400}) {
    RunResult r = Run({Dl(), std::to_string(area)});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out,
              Banner() + Lines({Bullet("Converting " + Dl() + "\\FILES.BBS to Area " + std::to_string(area)),
                                Bullet("Finished Conversion")}));
    EXPECT_EQ(Entries(area), (std::vector<Entry>{{"A.ZIP", "Alpha", 10, harness::Packed(1994, 3, 15)}}))
        << area;
  }
  EXPECT_TRUE(AreaDirectoriesMade());
  EXPECT_EQ(inst.tree.List("QLX/FILES/AREA1"), (std::vector<std::string>{"FILE001.BBS", "FILE100.BBS"}));
  EXPECT_EQ(inst.tree.List("QLX/FILES/AREA2"), (std::vector<std::string>{"FILE101.BBS"}));
  // Made with the others although no area from 201 to 300 was converted.
  EXPECT_EQ(inst.tree.List("QLX/FILES/AREA3"), (std::vector<std::string>{}));
  EXPECT_EQ(inst.tree.List("QLX/FILES/AREA4"), (std::vector<std::string>{"FILE301.BBS", "FILE400.BBS"}));
}

TEST_P(FilesBbsConverter, ReadsTheArgumentsAsNumbersAndTheDirectoryWithOrWithoutBackslash) {
  AddFile("TOOLS.ZIP", 3);
  // "Tools" begins at column 14: 9 characters of name and 4 blanks come before it. Start 15
  // therefore gives "ools", and start 60 lies behind the end of the line and gives an empty
  // description.
  inst.tree.Write("DL/FILES.BBS", "TOOLS.ZIP    Tools\r\n");
  struct Case {
    std::vector<std::string> args;
    int area;
    std::string description;
  } cases[] = {
      {{Dl(), "12"}, 12, "Tools"},      {{Dl() + "\\", "12"}, 12, "Tools"}, {{Dl(), "$1F", "15"}, 31, "ools"},
      {{Dl(), "+7", "14"}, 7, "Tools"}, {{Dl(), "8", "60"}, 8, ""},
  };
  // The directory is typed with and without its backslash, yet the output shows exactly one; "$1F"
  // is reported as area 31.
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(
        r.out,
        Banner() + Lines({Bullet("Converting " + Dl() + "\\FILES.BBS to Area " + std::to_string(c.area)),
                          Bullet("Finished Conversion")}))
        << testing::PrintToString(c.args);
    ASSERT_TRUE(inst.tree.Exists(ListOf(c.area))) << testing::PrintToString(c.args);
    EXPECT_EQ(Entries(c.area),
              (std::vector<Entry>{{"TOOLS.ZIP", c.description, 3, harness::Packed(1994, 3, 15)}}));
  }
}

// A directory typed with a final "/" keeps it as typed and gets its
// backslash; the two separators name the same directory.
TEST_P(FilesBbsConverter, AcceptsAFinalSlashOfTheDirectory) {
  AddFile("A.ZIP", 1);
  inst.tree.Write("DL/FILES.BBS", "A.ZIP\r\n");
  // Only a backslash counts as the end of a path here, so "/\" appears in the output.
  RunResult r = Run({Dl() + "/", "2"});
  EXPECT_EQ(r.out, Banner() + Lines({Bullet("Converting " + Dl() + "/\\FILES.BBS to Area 2"),
                                     Bullet("Finished Conversion")}));
  EXPECT_EQ(Entries(2).size(), 1u);
}

TEST_P(FilesBbsConverter, ASecondRunReplacesTheList) {
  AddFile("A.ZIP", 1);
  AddFile("B.ZIP", 2);
  inst.tree.Write("DL/FILES.BBS", "A.ZIP\r\nB.ZIP\r\n");
  Run({Dl(), "9"});
  // Two records now, so the single one after the next run proves that the list was replaced and
  // not just overwritten from its start.
  ASSERT_EQ(Entries(9).size(), 2u);

  inst.tree.Write("DL/FILES.BBS", "B.ZIP        second\r\n");
  Run({Dl(), "9"});
  EXPECT_EQ(Entries(9), (std::vector<Entry>{{"B.ZIP", "second", 2, harness::Packed(1994, 3, 15)}}));

  // A list without a single entry still replaces the area's list.
  inst.tree.Write("DL/FILES.BBS", "\r\n-- comment\r\n  continued\r\n");
  Run({Dl(), "9"});
  // The old record must not survive: the list is cut down to nothing.
  EXPECT_EQ(inst.tree.Read(ListOf(9)), "");
}

// Lines as a real list writes them: a name shorter than ten characters is
// followed by two blanks and a date that begins within the name's columns.
// The name ends at its first blank; one that fills the columns is whole.
TEST_P(FilesBbsConverter, ANameEndsAtItsFirstBlank) {
  AddFile("2ALL.ZIP", 30, 2010, 12, 15);
  AddFile("a.txt", 42, 2010, 12, 15);
  AddFile("FULLNAME.ZIP", 7, 2010, 12, 17);
  // The description is taken from column 14 whatever stands there. "2all.zip" and two blanks put
  // the date at column 11, so "12/" is lost and "15/2010" begins the text; after "a.txt" the date
  // starts at column 8 and only "2010" is left of it. The sizes in the list are ignored in favour
  // of the file's own.
  inst.tree.Write("DL/FILES.BBS",
                  "2all.zip  12/15/2010 06:34 PM  11258 Bytes\r\n"
                  "a.txt  12/15/2010 06:35 PM  42 Bytes\r\n"
                  "gone.arj  12/16/2010 08:00 AM  100 Bytes\r\n"
                  "FULLNAME.ZIP 12/17/2010 09:10 AM  7 Bytes\r\n");
  // Taken before the run and compared again after it, because NEBROFT dates an absent file with
  // the day of the run; over midnight the expected date would be uncertain.
  const uint16_t today = harness::PackedToday();
  RunResult r = Run({Dl(), "6"});
  ASSERT_EQ(r.exit_code, 0) << r;
  const std::vector<Entry> entries = Entries(6);
  if (harness::PackedToday() != today) GTEST_SKIP() << "the date changed during the run";
  std::vector<Entry> expected = {
      {"2ALL.ZIP", "15/2010 06:34 PM  11258 Bytes", 30, harness::Packed(2010, 12, 15)},
      {"a.txt", "2010 06:35 PM  42 Bytes", 42, harness::Packed(2010, 12, 15)},
      {"FULLNAME.ZIP", "12/17/2010 09:10 AM  7 Bytes", 7, harness::Packed(2010, 12, 17)},
  };
  // gone.arj is the third line of the list, hence index 2, and keeps its spelling from the list.
  if (GetParam().keeps_missing)
    expected.insert(expected.begin() + 2, {"gone.arj", "16/2010 08:00 AM  100 Bytes", 0, today});
  EXPECT_EQ(entries, expected);
}

// Runs each TEST_P once for each program, with the program's name as the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(, FilesBbsConverter, ::testing::ValuesIn(kFilesBbsPrograms),
                         [](const auto& test) { return std::string(test.param.program); });

// ---------------------------------------------------------------- the import

// A list of every kind of line; under PAXTILE only present files count.
class Import : public ListConverter {
 protected:
  // One list for both programs, so that the two tests differ only in what becomes of entries whose
  // file is not found.
  void SetUp() override {
    AddFile("PRESENT.ZIP", 1234, 1994, 3, 15);
    AddFile("Mixed.Arj", 77, 2001, 12, 31);
    // The earliest date the packed form can hold, on a file that must be found although it is
    // read-only.
    AddFile("RDONLY.TXT", 5, 1980, 1, 1);
    inst.tree.SetReadOnly("DL/RDONLY.TXT");
    AddFile(".HIDDEN", 9);
    // A directory has to count as not found, though its name is there.
    inst.tree.MakeDir("DL/SUBDIR");
    AddFile("TWELVE.CHARS", 12);
    AddFile("TAB\tX.ZIP", 4);
    // "WILD?.ZIP" matches both of these; the sizes 1 and 2 tell which one was taken.
    AddFile("WILD1.ZIP", 1);
    AddFile("WILD2.ZIP", 2);
    // Exists outside DL, so an entry with "..\" in its name would find it if the path were
    // followed.
    inst.tree.Write("Q/S.DAT", "outside");
    // Ten characters more than the description field holds.
    const std::string long_description(60, 'd');
    // A blank, a dash, 0xB3 or 0x7F as first character makes a line no entry. A lone LF or CR ends
    // a line just like the pair. The line with 300 letters must give one record and no second one
    // from its remainder. The text before the Ctrl-Z still counts; what follows it does not.
    list_ =
        "PRESENT.ZIP  Present file\r\n"
        "present.zip  lower case name\r\n"  // found; the stored name is taken
        "mixed.arj    other case\r\n"
        "MISSING.ZIP  not there\r\n"
        "RDONLY.TXT   read-only\r\n"
        ".HIDDEN      hidden\r\n"
        "SUBDIR       a directory\r\n"
        "             continuation of a description\r\n"
        " PRESENT.ZIP begins with a blank\r\n"
        "-PRESENT.ZIP begins with a dash\r\n"
        "\xB3PRESENT.ZIP box drawing\r\n"
        "\x7FPRESENT.ZIP delete\r\n"
        "\r\n"
        "TWELVE.CHARS\r\n"                      // the name alone: empty description
        "PRESENT.ZIP    two blanks kept  \r\n"  // nothing is trimmed
        "PRESENT.ZIP  " +
        long_description +
        "\r\n"
        "TAB\tX.ZIP    a tab belongs to the name\r\n"
        "WILD?.ZIP    wildcards take the first\r\n"
        "..\\Q\\S.DAT   outside the directory\r\n"
        "PRESENT.ZIP  lone LF\n"
        "PRESENT.ZIP  lone CR\r"
        "PRESENT.ZIP  " +
        std::string(300, 'L') +
        "\r\n"
        "PRESENT.ZIP  last before Ctrl-Z\x1A"
        "PRESENT.ZIP  behind Ctrl-Z\r\n";
    inst.tree.Write("DL/FILES.BBS", list_);
  }

  std::string list_;
};

TEST_F(Import, PaxtileKeepsOnlyTheFilesThatArePresent) {
  const uint16_t present = harness::Packed(1994, 3, 15);
  // Compared again at the end: the conversion must leave the download directory as it found it.
  auto snapshot = inst.tree.Snapshot("DL");
  RunResult r = inst.Run("paxtile", {Dl(), "3"});
  ASSERT_EQ(r.exit_code, 0) << r;
  // MISSING.ZIP, .HIDDEN, SUBDIR and the name outside the directory are passed over. Found files
  // carry the name as stored on disk, so "present.zip" and "mixed.arj" change their case. A file
  // listed several times gets a record each time.
  EXPECT_EQ(Entries(3), (std::vector<Entry>{
                            {"PRESENT.ZIP", "Present file", 1234, present},
                            {"PRESENT.ZIP", "lower case name", 1234, present},
                            {"Mixed.Arj", "other case", 77, harness::Packed(2001, 12, 31)},
                            {"RDONLY.TXT", "read-only", 5, harness::Packed(1980, 1, 1)},
                            {"TWELVE.CHARS", "", 12, present},
                            {"PRESENT.ZIP", "  two blanks kept  ", 1234, present},
                            {"PRESENT.ZIP", std::string(50, 'd'), 1234, present},
                            {"TAB\tX.ZIP", "a tab belongs to the name", 4, present},
                            {"WILD1.ZIP", "wildcards take the first", 1, present},
                            {"PRESENT.ZIP", "lone LF", 1234, present},
                            {"PRESENT.ZIP", "lone CR", 1234, present},
                            {"PRESENT.ZIP", std::string(50, 'L'), 1234, present},
                            {"PRESENT.ZIP", "last before Ctrl-Z", 1234, present},
                        }));
  EXPECT_EQ(inst.tree.Snapshot("DL"), snapshot);
}

TEST_F(Import, NebroftKeepsAMissingFileWithItsListedName) {
  const uint16_t present = harness::Packed(1994, 3, 15);
  // Read before the run so that a change of date during it can be noticed.
  uint16_t today = harness::PackedToday();
  RunResult r = inst.Run("nebroft", {Dl(), "3"});
  ASSERT_EQ(r.exit_code, 0) << r;
  std::vector<Entry> entries = Entries(3);
  if (harness::PackedToday() != today) GTEST_SKIP() << "the date changed during the run";
  // The four entries that PAXTILE passes over appear here in their places, with size 0, today's
  // date and the listed name. Lines that begin with a blank, a dash, 0xB3 or 0x7F are no entries
  // for this program either.
  EXPECT_EQ(entries, (std::vector<Entry>{
                         {"PRESENT.ZIP", "Present file", 1234, present},
                         {"PRESENT.ZIP", "lower case name", 1234, present},
                         {"Mixed.Arj", "other case", 77, harness::Packed(2001, 12, 31)},
                         {"MISSING.ZIP", "not there", 0, today},
                         {"RDONLY.TXT", "read-only", 5, harness::Packed(1980, 1, 1)},
                         {".HIDDEN", "hidden", 0, today},
                         {"SUBDIR", "a directory", 0, today},
                         {"TWELVE.CHARS", "", 12, present},
                         {"PRESENT.ZIP", "  two blanks kept  ", 1234, present},
                         {"PRESENT.ZIP", std::string(50, 'd'), 1234, present},
                         {"TAB\tX.ZIP", "a tab belongs to the name", 4, present},
                         {"WILD1.ZIP", "wildcards take the first", 1, present},
                         {"..\\Q\\S.DAT", "outside the directory", 0, today},
                         {"PRESENT.ZIP", "lone LF", 1234, present},
                         {"PRESENT.ZIP", "lone CR", 1234, present},
                         {"PRESENT.ZIP", std::string(50, 'L'), 1234, present},
                         {"PRESENT.ZIP", "last before Ctrl-Z", 1234, present},
                     }));
}

TEST_F(ListConverter, NebroftWritesTheListedNameOfAMissingFile) {
  // No file is added to DL, so each line takes the path of an absent file.
  inst.tree.Write("DL/FILES.BBS",
                  "lower.zip    kept as listed\r\n"
                  "ABCDEFGHIJKLMNOP rest\r\n"  // longer than the name field
                  "SHORT\r\n");
  uint16_t today = harness::PackedToday();
  // Start 15 skips the first letter of "kept" at column 14. In the long line the name ends after
  // 12 characters and the description starts at "O", so "MN" is in neither field.
  RunResult r = inst.Run("nebroft", {Dl(), "4", "15"});
  ASSERT_EQ(r.exit_code, 0) << r;
  std::vector<Entry> entries = Entries(4);
  if (harness::PackedToday() != today) GTEST_SKIP() << "the date changed during the run";
  EXPECT_EQ(entries, (std::vector<Entry>{{"lower.zip", "ept as listed", 0, today},
                                         {"ABCDEFGHIJKL", "OP rest", 0, today},
                                         {"SHORT", "", 0, today}}));
}

// The record exactly as the file base reads it, byte for byte.
TEST_F(ListConverter, WritesTheRecordBytes) {
  // The bytes 01, 02 and 03 all differ, so a wrong byte order in the size cannot go unseen.
  AddFile("FILE.ZIP", 0x010203, 1995, 7, 4);
  inst.tree.Write("DL/FILES.BBS", "file.zip     Tools\r\n");
  ASSERT_EQ(inst.Run("paxtile", {Dl(), "5"}).exit_code, 0);
  // Bytes behind the end of a text are expected to be 0, as are the reserved ones.
  Bytes expected(kRecordSize, '\0');
  harness::PutText(expected, 0, "FILE.ZIP");
  harness::PutText(expected, 13, "Tools");
  harness::PutU32(expected, 64, 0x010203);
  // Month and day count from 0, so 4 July 1995 is 15 * 512 + 6 * 32 + 3 = 7875.
  harness::PutU16(expected, 68, ((1995 - 1980) << 9) + (6 << 5) + 3);
  harness::PutText(expected, 72, "Sysop");
  // Compares the whole file, which also shows that nothing but this one record was written.
  EXPECT_EQ(inst.tree.Read(ListOf(5)), expected);
}

// A size beyond the signed field keeps the largest size rather than turning negative.
TEST_F(ListConverter, AFileBeyond2GiBKeepsTheLargestSize) {
  AddFile("BIG.ISO", 0);
  // Grows the empty file without writing 3 GB. It must come before SetMtime, because changing the
  // length renews the file's time.
  ASSERT_EQ(truncate(inst.tree.path("DL/BIG.ISO").c_str(), 3'000'000'000), 0);  // sparse
  inst.tree.SetMtime("DL/BIG.ISO", 2020, 5, 6);
  inst.tree.Write("DL/FILES.BBS", "BIG.ISO      image\r\n");
  ASSERT_EQ(inst.Run("paxtile", {Dl(), "5"}).exit_code, 0);
  // Taken as a signed 32-bit number, 3,000,000,000 would read as -1,294,967,296.
  EXPECT_EQ(Entries(5), (std::vector<Entry>{{"BIG.ISO", "image", INT32_MAX, harness::Packed(2020, 5, 6)}}));
}

// ------------------------------------------------------------------- SULPADE

class Sulpade : public ListConverter {
 protected:
  static std::string Banner() {
    return Lines({Bullet("SFFILES.BBS to FILEXXX.BBS Converter for Quilex V1.00"), ""});
  }
  // The directory must be passed with its separator, as the file name follows it directly.
  static std::string Converting(const std::string& list_directory, int area) {
    return Lines({Bullet("Converting " + list_directory + "SFFILES.BBS to Area " + std::to_string(area)),
                  Bullet("Finished Conversion")});
  }
  // An entry of SFFILES.BBS: name field, other data up to column 33, description.
  static std::string Line(const std::string& name, const std::string& description) {
    std::string line = name;
    // Sets the name field to exactly 12 characters, cutting a longer name. The 21 characters added
    // next bring the line to 33, so the description starts at column 34.
    line.resize(12, ' ');
    line += "  123456  01-02-93   ";
    return line + description;
  }
};

TEST_F(Sulpade, RefusesAWrongArgumentCountWithTheUsageLines) {
  std::string usage = Lines({"Invalid Command Line Format.", "Format...",
                             "SULPADE <Path to SFFILES.BBS> <File Area Number 1-400> [Files Path]", "",
                             "If [Files Path] parameter is not there,",
                             "then the files are extracted from the", "path of SFFILES.BBS"});
  // None, one and four arguments; two and three are accepted, the third being the files path.
  for (std::vector<std::string> args : {std::vector<std::string>{}, {Dl()}, {Dl(), "1", Dl(), "x"}}) {
    RunResult r = inst.Run("sulpade", args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Banner() + usage) << testing::PrintToString(args);
  }
}

// The expected order is directories, area number, file base, making of the area directories, list.
// Unlike the other two programs, this one looks at the directories before the number.
TEST_F(Sulpade, RefusesInTheOrderOfItsChecks) {
  // Printed without a bullet, unlike the other refusals of this program.
  const std::string area = "File Area Number MUST be from 1 to 400.";
  const std::string base = Bullet("Can Not find filebase path");
  struct Case {
    // The root is known only once the case's installation exists, so it is put in by the loop.
    std::vector<std::string> args;  // "@" stands for the tree's root
    bool file_base_present;
    std::string message;
    bool areas_made;
  } cases[] = {
      {{"@/DL", "0", "@/NOWHERE"}, true, Bullet("@/NOWHERE not found."), false},  // before the area
      {{"@/NOWHERE", "0"}, true, Bullet("@/NOWHERE not found."), false},
      {{"@/NOWHERE\\", "5"}, true, Bullet("@/NOWHERE\\ not found."), false},
      {{"@/DL", "0"}, true, area, false},
      {{"@/DL", "401", "@/DL/"}, true, area, false},
      {{"@/DL", "0"}, false, area, false},  // before the file base
      {{"@/DL", "5", "@/FILES"}, false, base, false},
      {{"@/DL", "5", "@/FILES"}, true, Bullet("@/DL\\SFFILES.BBS Not Found"), true},
      {{"@/FILES\\", "5"}, true, Bullet("@/FILES\\SFFILES.BBS Not Found"), true},
  };
  for (const Case& c : cases) {
    Installation fresh(c.file_base_present);
    // Both directories exist but hold no SFFILES.BBS, so the last two cases get as far as the
    // check for the list.
    fresh.tree.MakeDir("DL");
    fresh.tree.MakeDir("FILES");
    std::vector<std::string> args;
    // An argument can only begin with the mark, while in a message it stands behind the bullet and
    // has to be searched for.
    for (std::string a : c.args) args.push_back(a[0] == '@' ? fresh.tree.root() + a.substr(1) : a);
    std::string message = c.message;
    for (size_t p; (p = message.find('@')) != std::string::npos;) message.replace(p, 1, fresh.tree.root());
    RunResult r = fresh.Run("sulpade", args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, Banner() + Lines({message})) << testing::PrintToString(args);
    EXPECT_EQ(fresh.tree.Exists("QLX/FILES/AREA4"), c.areas_made) << testing::PrintToString(args);
    EXPECT_FALSE(fresh.tree.Exists(ListOf(5)));
  }
}

// A short name followed by two blanks, as a real list writes it, ends at
// its first blank; the description stays at column 34.
TEST_F(Sulpade, ANameEndsAtItsFirstBlank) {
  AddFile("2ALL.ZIP", 30, 2010, 12, 15);
  AddFile("ab.zip", 9, 2010, 12, 16);
  // Each description is padded to column 34: 8 + 2 + 5 + 2 + 8 + 8 = 33 characters come before
  // "Two of all".
  inst.tree.Write("DL/SFFILES.BBS",
                  "2all.zip  11258  12-15-10        Two of all\r\n"
                  "gone.arj  100  12-16-10          Not there\r\n"
                  "ab.zip  9  12-16-10              A and B\r\n");
  RunResult r = inst.Run("sulpade", {Dl(), "22"});
  EXPECT_EQ(r.out, Banner() + Converting(Dl() + "\\", 22)) << r;
  // gone.arj is passed over as under PAXTILE, and size and date come from the files, 30 and not
  // the listed 11258.
  EXPECT_EQ(Entries(22), (std::vector<Entry>{{"2ALL.ZIP", "Two of all", 30, harness::Packed(2010, 12, 15)},
                                             {"ab.zip", "A and B", 9, harness::Packed(2010, 12, 16)}}));
}

TEST_F(Sulpade, LooksTheFilesUpInTheListsDirectoryOrTheFilesPath) {
  AddFile("HERE.ZIP", 10);
  // Lies in STORE alone, just as HERE.ZIP lies in DL alone, so the entries found show which
  // directory was searched.
  inst.tree.Write("STORE/THERE.ZIP", "12345");
  inst.tree.SetMtime("STORE/THERE.ZIP", 1993, 1, 2);
  // The last two lines stand on either side of the limit: with 33 characters the description is
  // empty, with 34 it is the single "y".
  std::string list = Line("here.zip", "in the list's directory") + "\r\n" +
                     Line("THERE.ZIP", "in the files path") + "\r\n" + "HERE.ZIP" + std::string(25, ' ') +
                     "\r\n" +                                       // 33 characters
                     "THERE.ZIP" + std::string(24, ' ') + "y\r\n";  // 34 characters
  inst.tree.Write("DL/SFFILES.BBS", list);
  const uint16_t here = harness::Packed(1994, 3, 15), there = harness::Packed(1993, 1, 2);

  // Both spellings must print one backslash. They write the same area, so the second pass also
  // shows that the list is replaced: two entries, not four.
  for (std::string list_directory : {Dl(), Dl() + "\\"}) {
    RunResult r = inst.Run("sulpade", {list_directory, "20"});
    EXPECT_EQ(r.out, Banner() + Converting(Dl() + "\\", 20)) << r;
    EXPECT_EQ(Entries(20), (std::vector<Entry>{{"HERE.ZIP", "in the list's directory", 10, here},
                                               {"HERE.ZIP", "", 10, here}}));
  }

  // "$15" is area 21, and "store" has to find STORE in spite of its case. The list itself is still
  // read from DL, as the output shows.
  RunResult r = inst.Run("sulpade", {Dl(), "$15", inst.tree.path("store")});
  EXPECT_EQ(r.out, Banner() + Converting(Dl() + "\\", 21)) << r;
  // HERE.ZIP drops out, since with a files path given the list's own directory is not searched.
  EXPECT_EQ(Entries(21),
            (std::vector<Entry>{{"THERE.ZIP", "in the files path", 5, there}, {"THERE.ZIP", "y", 5, there}}));
}

}  // namespace
