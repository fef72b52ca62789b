// VAMBELU end to end: a Spitfire SFUSERS.DAT in, a Quilex user base out.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tests/users/user_base_check.h"
#include "users/userbase.h"

namespace users_test {
namespace {

using harness::RunResult;

// One SFUSERS.DAT record; bytes that are not read hold a filler, so that a
// field read from the wrong place shows.
struct Spitfire {
  // Defaults make a valid record, so a test sets only the fields it is about.
  std::string name = "John Smith";
  std::string location = "Springfield";
  std::string password = "secret";
  std::string phone = "555-1234";
  int16_t security = 10;
  int32_t counter116 = 0, counter120 = 0, counter124 = 0, counter128 = 0;
  uint16_t counter132 = 0;
  uint8_t setting270 = 0;

  Bytes Encode() const {
    // The bytes no Put call reaches, 134 to 269 for instance, stay 0x5A in the finished record.
    Bytes b(315, '\x5A');
    harness::PutText(b, 0, name);
    harness::PutText(b, 31, location);
    harness::PutText(b, 62, password);
    harness::PutText(b, 92, phone);
    // The cast keeps the bits of a negative number: -5 is stored as 0xFFFB.
    harness::PutU16(b, 114, static_cast<uint16_t>(security));
    harness::PutU32(b, 116, static_cast<uint32_t>(counter116));
    harness::PutU32(b, 120, static_cast<uint32_t>(counter120));
    harness::PutU32(b, 124, static_cast<uint32_t>(counter124));
    harness::PutU32(b, 128, static_cast<uint32_t>(counter128));
    harness::PutU16(b, 132, counter132);
    harness::PutU8(b, 270, setting270);
    return b;
  }
};

// Records lie back to back without a header, so record n starts at byte 315 * n; tests that patch
// single bytes count on this.
Bytes Encode(const std::vector<Spitfire>& records) {
  Bytes file;
  for (const Spitfire& r : records) file += r.Encode();
  return file;
}

const std::string kBullet(harness::kBullet);
const std::string kBanner = kBullet + "Spitfire SFUSERS.DAT to Quilex V1.00\n";

class Vambelu : public users_test::UserBaseTest {
 protected:
  // SFUSERS.DAT in <root>/SF; the parameter is the directory.
  RunResult Convert(const Bytes& source) {
    qlx.tree.Write("SF/SFUSERS.DAT", source);
    return qlx.Run("vambelu", {qlx.tree.path("SF")});
  }
  // The overload on raw bytes is there for sources that no list of records can give, such as a
  // patched length byte.
  RunResult Convert(const std::vector<Spitfire>& records) { return Convert(Encode(records)); }
};

// One record at the upper limits and one at or below the lower ones, each output field compared at
// its offset. The defaults set first are of two sorts: some must stay out of the result, the last
// must appear in it.
TEST_F(Vambelu, WritesEveryFieldOfThePair) {
  // Defaults only the other converter uses must not show up here.
  qlx.config.default_user_flags[0] = 0x81;
  qlx.config.default_ext30 = 0x1234;
  qlx.config.default_ext60 = 0xABCD;
  // These five, unlike the defaults above, are expected in the output: 0xA1 to 0xA5 at offset 105
  // of each extension record.
  for (uint8_t i = 0; i < 5; ++i) qlx.config.default_ext105[i] = static_cast<uint8_t>(0xA1 + i);

  Spitfire first;
  first.name = "Gregory Houseman the Third Jr.";  // 30 characters, kept as stored
  // 29 characters, four more than the 25 that the target keeps, so the text must end at "US".
  first.location = "Springfield, Illinois, USA 62";
  first.password = "a very long password indeed";
  // With its four blanks this fills the 21 characters of the source field; the target keeps the
  // first 14.
  first.phone = "+1 (217) 555-0100    ";
  first.security = 32767;
  // The highest value that still fits the 16-bit target word, and so expected unchanged.
  first.counter116 = 65535;
  first.counter120 = 1;
  first.counter124 = -7;
  first.counter128 = 0x12345678;
  first.counter132 = 0xBEEF;
  first.setting270 = 0x99;
  Spitfire second;  // shorter texts: nothing of the first may show behind them
  second.name = "al";
  second.location = "";
  second.password = "";
  // A phone of blanks alone is expected to come out empty, not as three blanks.
  second.phone = "   ";
  second.security = -5;
  // Below the range of the 16-bit target: expected as 0, where plain truncation would give 65535.
  second.counter116 = -1;
  // One above the range, expected as 0 too.
  second.counter120 = 65536;
  RunResult r = Convert({first, second});
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out,
            kBanner + kBullet + "Converting Gregory Houseman the Third Jr.\n" + kBullet + "Converting al\n");
  EXPECT_FALSE(qlx.tree.Exists("QLX/USERS/LASTCOMB.BBS"));

  // The texts and words that conversion cuts or limits are spelled out here; fields copied
  // unchanged are compared with the source record itself.
  struct Expected {
    std::string name, location, password, phone;
    uint16_t security, ext38, ext44;
    Spitfire source;
  };
  const Expected expected[] = {
      {first.name, "Springfield, Illinois, US", "a very long pas", "+1 (217) 555-0", 32767, 65535, 1, first},
      {"al", "", "", "", 0, 0, 0, second},
  };
  std::vector<Bytes> users = Users(), exts = Exts();
  ASSERT_EQ(users.size(), 2u);
  ASSERT_EQ(exts.size(), 2u);
  const uint16_t today = harness::PackedToday();
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE("user " + std::to_string(i));
    const Expected& e = expected[i];
    RecordCheck user(users[i]);
    user.Text(0, e.name);
    // The name is stored twice, at 0 and at 36, and both copies must agree.
    user.Text(36, e.name);
    user.Text(72, e.password);
    user.U16(88, e.security);
    // Zero although default_user_flags[0] was set to 0x81 above; offsets 30 and 60 of the
    // extension record prove the same for their defaults.
    user.Raw(90, std::string(8, '\0'));  // attributes and flags
    user.Text(98, "");
    user.Text(113, e.phone);
    user.Finish();

    RecordCheck ext(exts[i]);
    ext.Text(0, e.location);
    ext.U32(26, 0);
    ext.U16(30, 0);
    ext.U16(36, e.source.counter132);
    ext.U16(38, e.ext38);
    ext.U16(44, e.ext44);
    // Copied as 32 bits without a limit, so -7 must arrive as 0xFFFFFFF9.
    ext.U32(46, static_cast<uint32_t>(e.source.counter124));
    ext.U32(50, static_cast<uint32_t>(e.source.counter128));
    ext.U8(54, e.source.setting270);
    ext.U16(60, 0);
    ext.Raw(105, "\xA1\xA2\xA3\xA4\xA5");
    ext.U16(122, 1900);
    ext.Raw(126, "\xFF\xFF\xFF\xFF");
    ext.U16(130, today);
    ext.U16(132, today);
    ext.U16(134, today);
    ext.U8(136, 32);
    ext.U16(137, 40);
    ext.U16(139, 1);
    ext.U16(141, 1);
    ext.U32(143, qlx::ComputeNameCrc(e.name));
    ext.U32(147, static_cast<uint32_t>(i + 1));  // from 1
    ext.Finish();
  }
  EXPECT_EQ(harness::U32(exts[1], 143), qlx::ComputeNameCrc("AL")) << "the case of a name never counts";
}

// No record is skipped for its name: an empty one, one without letters and one with CP437 letters
// each give a user.
TEST_F(Vambelu, ConvertsEveryRecordWhateverItHolds) {
  std::vector<Spitfire> records(3);
  records[0].name = "";
  records[1].name = "123 .-'";
  records[2].name = "Jos\x82 M\x81ller";  // CP437 é and ü
  Bytes source = Encode(records);
  // Byte 661 is the length byte of the third record's location. 255 is more than the 30 characters
  // of the field.
  source.replace(315 * 2 + 31, 1, "\xFF");  // a length beyond the field keeps what fits
  RunResult r = Convert(source);
  ASSERT_EQ(r.exit_code, 0) << r;
  // The console shows the name in UTF-8, while the record keeps its CP437 bytes, as checked below.
  EXPECT_EQ(r.out, kBanner + kBullet + "Converting \n" + kBullet + "Converting 123 .-'\n" + kBullet +
                       "Converting Jos\u00e9 M\u00fcller\n");
  std::vector<Bytes> users = Users(), exts = Exts();
  ASSERT_EQ(users.size(), 3u);
  ASSERT_EQ(exts.size(), 3u);
  EXPECT_EQ(harness::CountedText(users[2], 0), "Jos\x82 M\x81ller");
  // Taken from the source bytes, not from "Springfield": the false length makes whatever stands
  // behind those 11 characters part of the text.
  EXPECT_EQ(harness::CountedText(exts[2], 0), source.substr(315 * 2 + 32, 25));
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(harness::U32(exts[i], 147), i + 1);
}

// The last spelling, "sf", also needs the directory found whatever its case. One user after each
// run shows that a run replaces the base and does not append to it.
TEST_F(Vambelu, FindsSfusersDatWithOrWithoutTheTrailingBackslash) {
  qlx.tree.Write("SF/SFUSERS.DAT", Encode({Spitfire{}}));
  for (const std::string& dir : {qlx.tree.path("SF"), qlx.tree.path("SF") + "\\", qlx.tree.path("sf")}) {
    SCOPED_TRACE(dir);
    RunResult r = qlx.Run("vambelu", {dir});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(Users().size(), 1u);
  }
}

TEST_F(Vambelu, MissingSfusersDatNamesThePathLookedFor) {
  qlx.tree.Write("SF/SFUSERS.DAT", Encode({Spitfire{}}));
  // The second parameter names the file itself where its directory is expected, so the path looked
  // for ends in SFUSERS.DAT twice.
  for (const std::string& param : {qlx.tree.path("EMPTY"), qlx.tree.path("SF/SFUSERS.DAT")}) {
    SCOPED_TRACE(param);
    RunResult r = qlx.Run("vambelu", {param});
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, kBanner + kBullet + param + "\\SFUSERS.DAT\n");
    // Empty target files must not be left behind when the source is missing.
    EXPECT_EQ(qlx.tree.List("QLX/USERS"), std::vector<std::string>{});
  }
}

TEST_F(Vambelu, ShowsTheFormatForAnyOtherParameterCount) {
  // A good source is in place, so a run that wrongly went on would leave files for the check below
  // to find.
  qlx.tree.Write("SF/SFUSERS.DAT", Encode({Spitfire{}}));
  const std::vector<std::string> command_lines[] = {{}, {qlx.tree.path("SF"), "-N2"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult r = qlx.Run("vambelu", args);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.out, kBanner + kBullet + "Format: VAMBELU <userbase path>\n");
    EXPECT_EQ(qlx.tree.List("QLX/USERS"), std::vector<std::string>{});
  }
}

TEST_F(Vambelu, EmptySourceGivesEmptyFilesAndOldOnesAreReplaced) {
  // Ten old records in each file: leftovers would show as a size above 0.
  qlx.tree.Write("QLX/USERS/USERS.BBS", Bytes(10 * 128, 'u'));
  qlx.tree.Write("QLX/USERS/USERSEXT.BBS", Bytes(10 * 192, 'e'));
  RunResult r = Convert(Bytes());
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner);
  EXPECT_EQ(qlx.tree.Size("QLX/USERS/USERS.BBS"), 0u);
  EXPECT_EQ(qlx.tree.Size("QLX/USERS/USERSEXT.BBS"), 0u);
  EXPECT_FALSE(qlx.tree.Exists("QLX/USERS/LASTCOMB.BBS"));
}

TEST_F(Vambelu, RefusesToWriteOverItsOwnSource) {
  // The user base folder holds a link to the source under a target's name.
  qlx.tree.Write("SF/SFUSERS.DAT", Encode({Spitfire{}}));
  // The two paths differ as text, so comparing names would not notice the clash; opening the
  // target for writing would empty the source through the link.
  std::filesystem::create_symlink(qlx.tree.path("SF/SFUSERS.DAT"), qlx.tree.path("QLX/USERS/USERSEXT.BBS"));
  // The whole tree is compared, which also catches a USERS.BBS created before the refusal.
  auto before = qlx.tree.Snapshot();
  RunResult r = qlx.Run("vambelu", {qlx.tree.path("SF")});
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out,
            kBanner + kBullet + "Target file is the source: " + qlx.config.user_base_path + "USERSEXT.BBS\n");
  before.erase("QLX/CONFIG.QLX");  // rewritten by the run's set-up
  auto after = qlx.tree.Snapshot();
  after.erase("QLX/CONFIG.QLX");
  EXPECT_EQ(after, before) << "nothing created, the source unchanged";
}

}  // namespace
}  // namespace users_test
