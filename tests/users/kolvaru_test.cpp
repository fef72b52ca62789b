// KOLVARU end to end: an RBBS-PC user file in, a Quilex user base out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tests/users/user_base_check.h"
#include "users/userbase.h"

namespace users_test {
namespace {

using harness::Installation;
using harness::RunResult;

// Cuts a longer text and fills a shorter one with blanks, so the result has exactly width
// characters: "AL" at width 31 gets 29 blanks behind it.
std::string Padded(std::string_view text, size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// One record of an RBBS user file; bytes that are not read are blanks.
struct Rbbs {
  // The defaults make a record that is converted, so a test sets just the fields it is about and
  // Rbbs{} will do where the contents do not matter.
  std::string name = "JOHN SMITH";
  std::string password = "SECRET";
  // Signed, so that a test can store a negative level; Encode() writes the same 16 bits, -5 as
  // 0xFFFB.
  int16_t security = 10;
  std::string city = "SPRINGFIELD, IL";
  std::string date = "03-15-92";  // mm-dd-yy
  std::string time = "14:07";     // hh:mm
  uint16_t counter122 = 0, counter124 = 0, counter126 = 0;

  // Lays the fields over a blank record, so the gaps at 48 to 61, 86 to 104, 113 and 119 to 121
  // stay blank. An offset changed here must also change in the converter.
  Bytes Encode() const {
    Bytes b(128, ' ');
    harness::PutChars(b, 0, Padded(name, 31));
    harness::PutChars(b, 31, Padded(password, 15));
    harness::PutU16(b, 46, static_cast<uint16_t>(security));
    harness::PutChars(b, 62, Padded(city, 24));
    harness::PutChars(b, 105, Padded(date, 8));
    harness::PutChars(b, 114, Padded(time, 5));
    // The counters are written even when they are 0: blanks left in their place would read as
    // 0x2020.
    harness::PutU16(b, 122, counter122);
    harness::PutU16(b, 124, counter124);
    harness::PutU16(b, 126, counter126);
    return b;
  }
};

Bytes Encode(const std::vector<Rbbs>& records) {
  Bytes file;
  for (const Rbbs& r : records) file += r.Encode();
  return file;
}

// Holds for a run with the installation's default version text; a test that sets version_text has
// to build its own banner.
const std::string kBanner = std::string(harness::kBullet) + "RBBS to Quilex User Base Converter V1.00\n\n";

class Kolvaru : public users_test::UserBaseTest {
 protected:
  // Writes the source into the fixture's tree under a fixed name, so a second call in one test
  // replaces the source and meets the targets that the first run left.
  RunResult Convert(const Bytes& source) {
    qlx.tree.Write("RBBS/USERS.DEF", source);
    return qlx.Run("kolvaru", {qlx.tree.path("RBBS/USERS.DEF")});
  }
  RunResult Convert(const std::vector<Rbbs>& records) { return Convert(Encode(records)); }
};

TEST_F(Kolvaru, WritesEveryFieldOfThePair) {
  // The configured defaults differ from each other and from 0, so a value left out or taken from
  // the wrong setting shows up in the record checks below.
  qlx.config.version_text = "2.10";
  qlx.config.default_user_flags[0] = 0x81;
  qlx.config.default_user_flags[3] = 0x18;
  qlx.config.default_ext30 = 0x1234;
  qlx.config.default_ext60 = 0xABCD;
  for (uint8_t i = 0; i < 5; ++i) qlx.config.default_ext105[i] = static_cast<uint8_t>(0xA1 + i);

  Rbbs first;
  first.name = "Gregory Houseman Jr";
  // Password and city fill their source fields, 15 and 24 characters, so no blank marks their end.
  // With its length byte the password takes bytes 72 to 87 of the user record, right up to the
  // security word at 88.
  first.password = "LONGPASSWORD123";
  first.security = 255;
  first.city = "SPRINGFIELD, ILLINOIS 62";
  first.counter122 = 0x1122;
  first.counter124 = 0x3344;
  first.counter126 = 0x5566;
  Rbbs second;  // shorter texts: nothing of the first may show behind them
  second.name = "AL";
  second.password = "X";
  // A negative level is expected as 0, not as the 65531 that its bits would give as an unsigned
  // word.
  second.security = -5;
  second.city = "";
  second.date = "03-15-05";
  second.time = "00:00";
  RunResult r = Convert({first, second});
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, std::string(harness::kBullet) + "RBBS to Quilex User Base Converter V2.10\n\n" +
                       "User... Gregory Houseman Jr\nUser... AL\n");
  EXPECT_EQ(r.err,
            "kolvaru: 2 records read, 2 users written, 0 passed over "
            "(blank at start: 0, characters other than letters: 0)\n");
  ASSERT_TRUE(qlx.tree.Exists("QLX/USERS/LASTCOMB.BBS"));
  EXPECT_EQ(qlx.tree.Size("QLX/USERS/LASTCOMB.BBS"), 0u);

  struct Expected {
    std::string name, password, location;
    uint16_t security;
    uint32_t last_call;
    Rbbs source;
  };
  const Expected expected[] = {
      {"Gregory Houseman Jr", "LONGPASSWORD123", "SPRINGFIELD, ILLINOIS 62", 255,
       DosDateTime(1992, 3, 15, 14, 7), first},
      {"AL", "X", "", 0, DosDateTime(2005, 3, 15, 0, 0), second},
  };
  // The two files run in parallel: record i of one and record i of the other describe the same
  // user.
  std::vector<Bytes> users = Users(), exts = Exts();
  ASSERT_EQ(users.size(), 2u);
  ASSERT_EQ(exts.size(), 2u);
  const uint16_t today = harness::PackedToday();
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("user " + std::to_string(i));
    const Expected& e = expected[i];
    // RecordCheck keeps a reference to the record, so users must outlive it and stay unchanged.
    // Without the call of Finish() the bytes between the checked fields would go untested.
    RecordCheck user(users[i]);
    user.Text(0, e.name);
    user.Text(36, e.name);
    user.Text(72, e.password);
    user.U16(88, e.security);
    user.U8(90, 0);
    user.U8(91, 0x02);
    user.U8(92, 0);
    user.U8(93, 0);
    // The length is given because the flags contain zero bytes: a text made from the bare literal
    // would end after the first byte.
    user.Raw(94, std::string("\x81\0\0\x18", 4));
    user.Text(98, "");
    user.Text(113, "");
    user.Finish();

    RecordCheck ext(exts[i]);
    ext.Text(0, e.location);
    ext.U32(26, e.last_call);
    ext.U16(30, 0x1234);
    // The counters do not keep their source order: 124 goes to 38, 126 to 42 and 122 to 44. Their
    // three distinct values in the first record make a swap visible.
    ext.U16(38, e.source.counter124);
    ext.U16(42, e.source.counter126);
    ext.U16(44, e.source.counter122);
    ext.U8(54, 24);
    ext.U16(60, 0xABCD);
    ext.Raw(105, "\xA1\xA2\xA3\xA4\xA5");
    ext.U16(122, 1900);
    ext.Raw(126, "\xFF\xFF\xFF\xFF");
    ext.U16(130, today);
    ext.U16(132, today);
    ext.U16(134, 0);
    ext.U8(136, 32);
    ext.U16(137, 40);
    ext.U16(139, 1);
    ext.U16(141, 1);
    // The checksum comes from the program's own function, so this proves that it is taken over the
    // name as written, not that the algorithm is right.
    ext.U32(143, qlx::ComputeNameCrc(e.name));
    ext.U32(147, static_cast<uint32_t>(i));  // from 0
    ext.Finish();
  }
}

// The names converted here hold blanks and characters from 0x41 to 0x7A, which takes in the six
// between Z and a, and do not begin with a blank. Blanks inside a name stay as they are, while
// those that pad the field are dropped.
TEST_F(Kolvaru, ConvertsOnlyRecordsWhoseNamePassesTheTest) {
  // One more character fills the 31-character source field exactly, which tells the length that is
  // tested from the length that is kept.
  const std::string thirty(30, 'N');
  const struct {
    std::string name;  // the 31-character field, blank-padded
    bool converted;
    std::string user_name;
  } cases[] = {
      {"JOHN_SMITH", true, "JOHN_SMITH"},
      {"mary jones", true, "mary jones"},
      {"[\\]^_`AZaz", true, "[\\]^_`AZaz"},
      {"NAME  WITH  GAPS", true, "NAME  WITH  GAPS"},
      {thirty + "X", true, thirty},  // the 31st character is tested, then dropped
      {thirty + "1", false, ""},
      {"", false, ""},  // all blanks
      {" LEADING BLANK", false, ""},
      {"MARY O'BRIEN", false, ""},
      {"J.SMITH", false, ""},
      {"USER2", false, ""},
      {"ANNE-MARIE", false, ""},
      {"@HOME", false, ""},   // 0x40, just below A
      {"{BRACE", false, ""},  // 0x7B, just above z
      {"JOS\x82", false, ""},
      {"TAB\tNAME", false, ""},
      {std::string(31, '\0'), false, ""},
  };
  std::vector<Rbbs> records;
  std::string expected_out = kBanner;
  std::vector<std::string> expected_names;
  // A refused record adds nothing to either list: it must leave no line on the console and no
  // record in the files.
  for (const auto& c : cases) {
    Rbbs r;
    r.name = c.name;
    records.push_back(r);
    if (c.converted) {
      expected_out += "User... " + c.user_name + "\n";
      expected_names.push_back(c.user_name);
    }
  }
  RunResult r = Convert(records);
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, expected_out);
  std::vector<Bytes> users = Users(), exts = Exts();
  ASSERT_EQ(users.size(), expected_names.size());
  ASSERT_EQ(exts.size(), expected_names.size());
  for (size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(harness::CountedText(users[i], 0), expected_names[i]);
    EXPECT_EQ(harness::U32(exts[i], 147), i) << "UserIndex counts the users written";
  }
}

// Years 80 to 99 belong to the 1900s and 00 to 79 to the 2000s. A blank may lead the month but not
// the year, and none may follow a digit. Hour and minute are judged apart, so "7 :30" gives 00:30,
// and a $ starts a hexadecimal number. The expected value has the date in its high word: 03-15-92
// 14:07 is 0x186F for the date and 0x70E0 for the time, together 0x186F70E0.
TEST_F(Kolvaru, ReadsTheLastCallDateAndTime) {
  // This is a finished date word, so it goes to the DosDateTime() with three arguments, which puts
  // the case's time below it.
  const uint16_t today = DosDateToday();
  const struct {
    const char* date;
    const char* time;
    uint32_t expected;
  } cases[] = {
      {"03-15-92", "14:07", DosDateTime(1992, 3, 15, 14, 7)},
      {"03-15-05", "14:07", DosDateTime(2005, 3, 15, 14, 7)},
      {"01-01-80", "00:00", DosDateTime(1980, 1, 1, 0, 0)},
      {"12-31-99", "23:59", DosDateTime(1999, 12, 31, 23, 59)},
      {"01-01-00", "12:00", DosDateTime(2000, 1, 1, 12, 0)},
      {"12-31-79", "12:00", DosDateTime(2079, 12, 31, 12, 0)},
      {"02-29-00", "12:00", DosDateTime(2000, 2, 29, 12, 0)},
      {" 3-15-92", " 7: 5", DosDateTime(1992, 3, 15, 7, 5)},  // leading blanks are allowed
      // An unusable date gives today's; the time still counts.
      {"02-30-92", "10:20", DosDateTime(today, 10, 20)},
      {"02-29-93", "10:20", DosDateTime(today, 10, 20)},
      {"00-15-92", "10:20", DosDateTime(today, 10, 20)},
      {"13-15-92", "10:20", DosDateTime(today, 10, 20)},
      {"03-00-92", "10:20", DosDateTime(today, 10, 20)},
      {"-1-15-92", "10:20", DosDateTime(today, 10, 20)},
      {"xx-15-92", "10:20", DosDateTime(today, 10, 20)},
      {"03-15-9x", "10:20", DosDateTime(today, 10, 20)},
      {"03-15- 5", "10:20", DosDateTime(today, 10, 20)},
      {"3 -15-92", "10:20", DosDateTime(today, 10, 20)},
      {"        ", "10:20", DosDateTime(today, 10, 20)},
      // A bad hour or minute is 0 and leaves the date alone.
      {"03-15-92", "24:60", DosDateTime(1992, 3, 15, 0, 0)},
      {"03-15-92", "  :  ", DosDateTime(1992, 3, 15, 0, 0)},
      {"03-15-92", "-1:-1", DosDateTime(1992, 3, 15, 0, 0)},
      {"03-15-92", "7 :30", DosDateTime(1992, 3, 15, 0, 30)},
      {"03-15-92", "$A:$F", DosDateTime(1992, 3, 15, 10, 15)},
  };
  std::vector<Rbbs> records;
  // The records keep the default name, so each of them is converted and the extension record at
  // index i answers case i. The size check below guards that pairing.
  for (const auto& c : cases) {
    Rbbs r;
    r.date = c.date;
    r.time = c.time;
    records.push_back(r);
  }
  RunResult r = Convert(records);
  ASSERT_EQ(r.exit_code, 0) << r;
  std::vector<Bytes> exts = Exts();
  ASSERT_EQ(exts.size(), std::size(cases));
  for (size_t i = 0; i < exts.size(); ++i) {
    EXPECT_EQ(harness::U32(exts[i], 26), cases[i].expected)
        << "last call " << cases[i].date << " " << cases[i].time;
  }
}

TEST_F(Kolvaru, ShowsTheUsageForAnyOtherParameterCount) {
  // The source exists and is convertible, so nothing but the number of parameters can bring up the
  // usage. "-N2" counts as a parameter like any other word.
  qlx.tree.Write("RBBS/USERS.DEF", Encode({Rbbs{}}));
  const std::string source = qlx.tree.path("RBBS/USERS.DEF");
  const std::vector<std::string> command_lines[] = {{}, {source, "extra"}, {source, "-N2"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult r = qlx.Run("kolvaru", args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, kBanner +
                         "Incorrect Command Line\n"
                         "Format : KOLVARU <RBBSUSERBASE>\n"
                         "eg : KOLVARU C:\\RBBS\\USERS.DEF\n");
    // The usage must come before any target is created, although the exit code is 0.
    EXPECT_EQ(qlx.tree.List("QLX/USERS"), std::vector<std::string>{});
  }
}

TEST_F(Kolvaru, EmptySourceGivesEmptyFilesAndOldOnesAreReplaced) {
  // The old files are longer than what the runs write, ten records each, so a target opened
  // without being emptied would keep a tail and fail the size checks.
  qlx.tree.Write("QLX/USERS/USERS.BBS", Bytes(10 * 128, 'u'));
  qlx.tree.Write("QLX/USERS/USERSEXT.BBS", Bytes(10 * 192, 'e'));
  qlx.tree.Write("QLX/USERS/LASTCOMB.BBS", "old");
  RunResult r = Convert(Bytes());
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner);
  for (const char* file : {"QLX/USERS/USERS.BBS", "QLX/USERS/USERSEXT.BBS", "QLX/USERS/LASTCOMB.BBS"})
    EXPECT_EQ(qlx.tree.Size(file), 0u) << file;

  // The second run starts from the empty files of the first and must leave exactly one record in
  // each.
  r = Convert({Rbbs{}});
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(Users().size(), 1u);
  EXPECT_EQ(Exts().size(), 1u);
}

TEST_F(Kolvaru, EmptyUserBasePathWritesIntoTheCurrentDirectory) {
  // The path is put directly before the file names, so an empty one leaves bare names, which end
  // up in the run's current directory, here the tree's root.
  qlx.config.user_base_path = "";
  RunResult r = Convert({Rbbs{}});
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(qlx.tree.Size("USERS.BBS"), 128u);
  EXPECT_EQ(qlx.tree.Size("USERSEXT.BBS"), 192u);
  EXPECT_TRUE(qlx.tree.Exists("LASTCOMB.BBS"));
}

TEST_F(Kolvaru, MissingSourceEndsTheRunBeforeAnyTargetExists) {
  // The folder is made so that only the file itself is missing, which is run-time error 2.
  qlx.tree.MakeDir("RBBS");
  RunResult r = qlx.Run("kolvaru", {qlx.tree.path("RBBS/USERS.DEF")});
  EXPECT_EQ(r.exit_code, 2) << r;
  EXPECT_EQ(r.err.rfind("Runtime error 2 at ", 0), 0u) << r.err;
  // An empty folder shows that the source is opened before the first target is created; the other
  // order would destroy an old user base for a mistyped name.
  EXPECT_EQ(qlx.tree.List("QLX/USERS"), std::vector<std::string>{});
}

TEST_F(Kolvaru, RefusesToWriteOverItsOwnSource) {
  // The file names as the directory holds them, and the target each one is.
  const struct {
    const char* on_disk;
    const char* target;
  } cases[] = {
      {"USERS.BBS", "USERS.BBS"}, {"usersext.bbs", "USERSEXT.BBS"}, {"LASTCOMB.BBS", "LASTCOMB.BBS"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.on_disk);
    // Each case gets its own installation, so the source is the one file in the user base folder
    // and the snapshot cannot pick up an earlier case's files.
    Installation inst;
    const std::string source = "QLX/USERS/" + std::string(c.on_disk);
    inst.tree.Write(source, Encode({Rbbs{}, Rbbs{}}));
    auto before = inst.tree.Snapshot("QLX/USERS");
    RunResult r = inst.Run("kolvaru", {inst.tree.path(source)});
    EXPECT_EQ(r.exit_code, 1) << r;
    // The message spells the target as the converter does, also for "usersext.bbs": the comparison
    // has to ignore case, as the two spellings differ on disk.
    EXPECT_EQ(r.out, kBanner + std::string(harness::kBullet) +
                         "Target file is the source: " + inst.config.user_base_path + c.target + "\n");
    EXPECT_EQ(inst.tree.Snapshot("QLX/USERS"), before) << "nothing created, the source unchanged";
  }
}

// A target without its owner's write permission stays as it is, also when
// the run is root's, whom the kernel would let write it.
TEST_F(Kolvaru, ReadOnlyUserBaseIsRunTimeError5AndKeepsItsBytes) {
  // Three records of filler against the one that would be written: both a truncated and an
  // overwritten file would differ from these bytes.
  qlx.tree.Write("QLX/USERS/USERS.BBS", Bytes(3 * 128, 'u'));
  qlx.tree.SetReadOnly("QLX/USERS/USERS.BBS");
  RunResult r = Convert({Rbbs{}});
  EXPECT_EQ(r.exit_code, 5) << r;
  // The error names the create step, so the run has to stop before it writes a record. Only the
  // start of the message is compared, as more may follow the path.
  EXPECT_NE(r.err.find("Runtime error 5 at create " + qlx.config.user_base_path + "USERS.BBS"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(qlx.tree.Read("QLX/USERS/USERS.BBS"), Bytes(3 * 128, 'u'));
}

}  // namespace
}  // namespace users_test
