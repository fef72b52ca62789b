// The Remote Access message area converter, end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using harness::Bytes;
using harness::CountedText;
using harness::kBullet;
using harness::U16;
using harness::U8;

// Runs the jasprim program on a generated MESSAGES.RA and checks the MESSAGES.QLX it leaves, field
// by field. A test changes entries of the fixture's 200 areas, WriteSource encodes them into
// 128-byte records, Convert runs the program, and Output cuts the result into 164-byte records.
// WriteSource has to come before Convert, since changes to the areas reach the disk only there.
// The remaining tests cover short sources and the refusals, with their exit codes and printed
// text.
constexpr size_t kRaSize = 128;
constexpr size_t kAreaSize = 164;

std::string Line(const std::string& text) { return std::string(kBullet) + text + "\n"; }
const std::string kBanner = Line("Remote Access to Quilex Message Base Converter 1.00") + "\n";

struct RaArea {
  std::string name = "Area";
  uint8_t type = 0, kinds = 0, attributes = 0;
  uint8_t purge_days = 0, purge_received_days = 0;
  uint16_t purge_count = 0;
  uint16_t read_security = 0, write_security = 0, sysop_security = 0;
  std::string read_flags = std::string(4, '\0'), write_flags = std::string(4, '\0'),
              sysop_flags = std::string(4, '\0');
  std::string origin = "";
  uint8_t aka_index = 0;

  // Each field goes to a fixed offset in a zeroed record, so bytes that are not set stay 0. The
  // name has 41 bytes before the type at 41: a length byte and up to 40 characters.
  Bytes Encode() const {
    Bytes r(kRaSize, '\0');
    harness::PutText(r, 0, name);
    harness::PutU8(r, 41, type);
    harness::PutU8(r, 42, kinds);
    harness::PutU8(r, 43, attributes);
    harness::PutU8(r, 44, purge_days);
    harness::PutU8(r, 45, purge_received_days);
    harness::PutU16(r, 46, purge_count);
    harness::PutU16(r, 48, read_security);
    harness::PutChars(r, 50, read_flags);
    harness::PutU16(r, 54, write_security);
    harness::PutChars(r, 56, write_flags);
    harness::PutU16(r, 60, sysop_security);
    harness::PutChars(r, 62, sysop_flags);
    harness::PutText(r, 66, origin);
    harness::PutU8(r, 127, aka_index);
    return r;
  }
};

class JasprimTest : public ::testing::Test {
 protected:
  // 200 plain areas, named by their numbers, unless a test sets them.
  JasprimTest() : areas(200) {
    for (size_t i = 0; i < areas.size(); ++i) areas[i].name = "Area " + std::to_string(i + 1);
  }
  // whole_records must not exceed areas.size(), as the index is unchecked. The tail is appended
  // raw, which lets a test end the file with a partial record.
  void WriteSource(size_t whole_records = 200, const Bytes& tail = "") {
    Bytes file;
    for (size_t i = 0; i < whole_records; ++i) file += areas[i].Encode();
    inst.tree.Write("RA/MESSAGES.RA", file + tail);
  }
  harness::RunResult Convert() { return inst.Run("jasprim", {inst.tree.path("RA")}); }
  std::vector<Bytes> Output() { return harness::Records(inst.tree.Read("QLX/MESSAGES.QLX"), kAreaSize); }

  harness::Installation inst;
  std::vector<RaArea> areas;
};

// The fields every record holds whatever its source.
void ExpectFixedFields(const Bytes& r, char mark2) {
  EXPECT_EQ(U8(r, 31), 0);  // reserved text, empty
  EXPECT_EQ(U8(r, 65), 0x40);
  EXPECT_EQ(U8(r, 66), 0);
  EXPECT_EQ(U16(r, 71), 0);
  EXPECT_EQ(U8(r, 143), 0);
  EXPECT_EQ(U8(r, 144), 0);
  EXPECT_EQ(r[145], 'A');
  // The second mark tells the two sorts of record apart: '*' for one converted from a source area,
  // 'A' for one of the empty areas that fill up the table.
  EXPECT_EQ(r[146], mark2);
  EXPECT_EQ(r.substr(147, 17), Bytes(17, '\0'));
}

TEST_F(JasprimTest, ConvertsTheFieldsOfAnArea) {
  RaArea& a = areas[0];
  // The target holds 30 characters of the name and 50 of the origin line. The digits after them
  // are there to be cut off, so a longer copy would show in the comparison.
  a.name = std::string(30, 'N') + "0123456789";  // 40 characters
  a.type = 2;
  a.kinds = 1;
  // Bit 0x10 is set in the result whatever the source says; 0x04 becomes 0x20 and 0x08 stays 0x08.
  // So 0x0C gives 0x10 + 0x20 + 0x08 = 0x38.
  a.attributes = 0x0C;
  a.purge_days = 30, a.purge_received_days = 7, a.purge_count = 500;
  a.read_security = 10, a.read_flags = "\x01\x02\x03\x04";
  a.write_security = 20, a.write_flags = "\x05\x06\x07\x08";
  a.sysop_security = 65535, a.sysop_flags = "\xF1\xF2\xF3\xF4";
  a.origin = std::string(50, 'o') + "0123456789";  // 60 characters
  a.aka_index = 0;
  WriteSource();
  harness::RunResult r = Convert();
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner + "Finished Converting\n");

  auto out = Output();
  ASSERT_EQ(out.size(), 500u);
  const Bytes& q = out[0];
  EXPECT_EQ(CountedText(q, 0), std::string(30, 'N'));
  EXPECT_EQ(U8(q, 62), 2);
  EXPECT_EQ(U8(q, 63), 1);
  EXPECT_EQ(U8(q, 64), 0x38);
  EXPECT_EQ(U8(q, 67), 30);
  EXPECT_EQ(U8(q, 68), 7);
  EXPECT_EQ(U16(q, 69), 500);
  EXPECT_EQ(U16(q, 73), 10);
  EXPECT_EQ(q.substr(75, 4), "\x01\x02\x03\x04");
  EXPECT_EQ(U16(q, 79), 20);
  EXPECT_EQ(q.substr(81, 4), "\x05\x06\x07\x08");
  EXPECT_EQ(U16(q, 85), 65535);
  EXPECT_EQ(q.substr(87, 4), "\xF1\xF2\xF3\xF4");
  EXPECT_EQ(CountedText(q, 91), std::string(50, 'o'));
  // The stored address index is one higher than the source's, so 0 becomes 1.
  EXPECT_EQ(U8(q, 142), 1);
  ExpectFixedFields(q, '*');
}

// Kinds, types, attributes and network addresses, each record after the
// one before: an unknown type or kind keeps the value of the record before.
TEST_F(JasprimTest, MapsKindsTypesOptionsAndAddresses) {
  // Row order matters because of the carried values. Type 7 in the third row keeps the 1 of the
  // second, and kinds 9 in the fifth keeps the 0 of the fourth. In the first row nothing precedes
  // them, so the starting values 0 and 2 appear. Attributes 0xF3 contain neither 0x04 nor 0x08 and
  // give the bare 0x10.
  const struct {
    uint8_t type, kinds, attributes, aka;
    uint8_t want_type, want_kinds, want_options, want_aka;
  } cases[] = {
      {7, 9, 0x00, 0, 0, 2, 0x10, 1},  // first record: the starting values
      {1, 0, 0xF3, 4, 1, 2, 0x10, 5},   {7, 1, 0x08, 254, 1, 1, 0x18, 255},
      {2, 2, 0x04, 255, 2, 0, 0x30, 0},  // 255 + 1 in eight bits
      {0, 9, 0x0C, 1, 0, 0, 0x38, 2},   {3, 0, 0x00, 0, 0, 2, 0x10, 1},
  };
  // The rows must fill consecutive records from the first one, or the values carried over would
  // come from an area outside the table.
  for (size_t i = 0; i < std::size(cases); ++i) {
    areas[i].type = cases[i].type;
    areas[i].kinds = cases[i].kinds;
    areas[i].attributes = cases[i].attributes;
    areas[i].aka_index = cases[i].aka;
  }
  WriteSource();
  ASSERT_EQ(Convert().exit_code, 0);
  auto out = Output();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    EXPECT_EQ(U8(out[i], 62), cases[i].want_type);
    EXPECT_EQ(U8(out[i], 63), cases[i].want_kinds);
    EXPECT_EQ(U8(out[i], 64), cases[i].want_options);
    EXPECT_EQ(U8(out[i], 142), cases[i].want_aka);
  }
}

// A read-only area takes public messages, and only its operator may write.
TEST_F(JasprimTest, AReadOnlyAreaGivesTheSysopTheWriteRights) {
  // Kinds 3 is the read-only case. It is stored as 0, and the sysop's security and flags replace
  // the area's own write rights of 10 and "wwww", while the sysop fields keep their values.
  areas[4].kinds = 3;
  areas[4].write_security = 10, areas[4].write_flags = "wwww";
  areas[4].sysop_security = 100, areas[4].sysop_flags = "ssss";
  WriteSource();
  ASSERT_EQ(Convert().exit_code, 0);
  const Bytes q = Output()[4];
  EXPECT_EQ(U8(q, 63), 0);
  EXPECT_EQ(U16(q, 79), 100);
  EXPECT_EQ(q.substr(81, 4), "ssss");
  EXPECT_EQ(U16(q, 85), 100);
}

TEST_F(JasprimTest, FillsUpWith300EmptyAreas) {
  // Every source area gets values that differ from the empty ones, so anything left over from
  // record 200 would show in the records after it.
  for (RaArea& a : areas) {
    a.purge_days = 9, a.purge_count = 9, a.read_security = 9, a.write_security = 9;
    a.sysop_security = 9, a.sysop_flags = "9999", a.aka_index = 9, a.origin = "Origin";
    a.type = 1, a.kinds = 1, a.attributes = 0x0C;
  }
  WriteSource();
  // An old, longer table is replaced.
  inst.tree.Write("QLX/MESSAGES.QLX", Bytes(600 * kAreaSize, 'x'));
  ASSERT_EQ(Convert().exit_code, 0);
  auto out = Output();
  ASSERT_EQ(out.size(), 500u);
  EXPECT_EQ(CountedText(out[199], 0), "Area 200");
  for (size_t i = 200; i < 500; ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const Bytes& q = out[i];
    EXPECT_EQ(U8(q, 0), 0);  // empty name
    EXPECT_EQ(U8(q, 62), 4);
    EXPECT_EQ(U8(q, 63), 2);
    EXPECT_EQ(U8(q, 64), 0x10);
    EXPECT_EQ(q.substr(67, 4), Bytes(4, '\0'));    // purge fields
    EXPECT_EQ(q.substr(73, 12), Bytes(12, '\0'));  // read and write rights
    // The empty areas are not all zeros: their sysop security is 1000, although read and write
    // security are 0.
    EXPECT_EQ(U16(q, 85), 1000);
    EXPECT_EQ(q.substr(87, 4), Bytes(4, '\0'));
    EXPECT_EQ(U8(q, 91), 0);  // empty origin line
    EXPECT_EQ(U8(q, 142), 1);
    ExpectFixedFields(q, 'A');
    // Comparing whole records also covers the bytes that no single check above looks at.
    if (i > 200) {
      EXPECT_EQ(q, out[200]);
    }
  }
}

// Records beyond the 200th are never read; a source with fewer than 200
// whole records ends with read error 100 after those it holds.
TEST_F(JasprimTest, ReadsExactly200Records) {
  areas.resize(201);
  areas[200].name = "never read";
  WriteSource(201);
  ASSERT_EQ(Convert().exit_code, 0);
  EXPECT_EQ(Output().size(), 500u);

  // The 100 extra bytes are less than one 128-byte record, so the read of record 151 fails. The
  // output then ends at 150 records, with none of the 300 empty areas added.
  WriteSource(150, Bytes(100, 'r'));
  harness::RunResult r = Convert();
  EXPECT_EQ(r.exit_code, 100) << r;
  EXPECT_NE(r.err.find("Runtime error 100 at read "), std::string::npos) << r.err;
  auto out = Output();
  ASSERT_EQ(out.size(), 150u);
  EXPECT_EQ(CountedText(out[149], 0), "Area 150");
}

TEST_F(JasprimTest, RefusesWithExitCode1) {
  WriteSource();
  const std::string usage = Line("Invalid Command Line Format.") + Line("Correct Format JASPRIM <rapath>.") +
                            Line("eg. JASPRIM \\ra");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"no argument", {}, kBanner + usage},
      {"the node switch counts", {inst.tree.path("RA"), "-N2"}, kBanner + usage},
      {"no MESSAGES.RA", {inst.tree.path("QLX")}, kBanner + "\u25A0Can not locate MESSAGES.RA\n"},
  };
  // A refused run must not leave a table behind. No case creates one, so the check holds for each
  // case by itself.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    harness::RunResult r = inst.Run("jasprim", c.args);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(r.out, c.out);
    EXPECT_FALSE(inst.tree.Exists("QLX/MESSAGES.QLX"));
  }
}

// The configuration found in the current directory while QLX names a
// directory that is not there.
TEST_F(JasprimTest, RefusesWithoutTheSystemDirectory) {
  WriteSource();
  inst.tree.Write("CONFIG.QLX", inst.config.Encode());
  harness::RunOptions options = inst.Options();
  // The run goes through harness::Run because it needs these changed options; the variable then
  // names a directory that does not exist, and the refusal must not create it.
  options.env["QLX"] = inst.tree.path("GONE");
  harness::RunResult r = harness::Run("jasprim", {inst.tree.path("RA") + "\\"}, options);
  EXPECT_EQ(r.exit_code, 1) << r;
  EXPECT_EQ(r.out, kBanner + "\u25A0Quilex Dir not present\n");
  EXPECT_FALSE(inst.tree.Exists("GONE"));
}

}  // namespace
