// The Hudson message base converter, end to end: Hudson bases built here,
// the program run as a child, the area files read back byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/messages/hudson_base.h"

namespace {

using harness::Bytes;
using harness::kBullet;
using harness::U16;
using harness::U32;
using harness::U8;
using messages_test::DateTime;
using messages_test::HudsonBase;
using messages_test::HudsonMessage;
using messages_test::kHeaderSize;
using messages_test::TextOf;
using messages_test::Unpack;

// Builds Hudson bases, runs the torsema program on them and compares its output, exit code and the
// area files it leaves. A test fills the fixture's base, Convert writes it to HUDSON and starts
// the program, and Headers and Text read an area back. Area files stay in place between runs
// within a test, so a second Convert appends to what the first one made. The later tests hold to
// one order of writing: a text is complete before a header points at it, even when the run fails
// halfway.
std::string Line(const std::string& text) { return std::string(kBullet) + text + "\n"; }

const std::string kBanner = Line("MSG*.BBS to Quilex Converter V1.00") +
                            Line("Copyright (C) The Quilex BBS Developers. All Rights Reserved.") + "\n";

// Local time is packed as a DOS date-time, date in the high half. The fields run from year down to
// seconds, so two packed values compare as plain integers in order of time.
uint32_t DosNow() {
  std::time_t now = std::time(nullptr);
  std::tm t;
  localtime_r(&now, &t);
  return (static_cast<uint32_t>(((t.tm_year + 1900 - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday) << 16) |
         static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

class TorsemaTest : public ::testing::Test {
 protected:
  // The base is written anew at each call, so messages added between two calls are included. An
  // empty list stands for the HUDSON directory, which is why a run without arguments has to call
  // inst.Run directly.
  harness::RunResult Convert(std::vector<std::string> args = {}) {
    base.Write(inst.tree, "HUDSON");
    if (args.empty()) args = {inst.tree.path("HUDSON")};
    return inst.Run("torsema", args);
  }
  // Areas are grouped by hundreds counted from 1: (100 - 1) / 100 + 1 is 1 and (101 - 1) / 100 + 1
  // is 2. Kind is 'H' for the header file or 'T' for the text file.
  static std::string Area(int area, char kind) {
    char name[40];
    std::snprintf(name, sizeof name, "QLX/MSGS/AREA%d/MSG%c%03d.BBS", (area - 1) / 100 + 1, kind, area);
    return name;
  }
  std::vector<Bytes> Headers(int area) {
    return harness::Records(inst.tree.Read(Area(area, 'H')), kHeaderSize);
  }
  Bytes Text(int area) { return inst.tree.Read(Area(area, 'T')); }

  harness::Installation inst;
  HudsonBase base;
};

TEST_F(TorsemaTest, CopiesEveryFieldAndTheTextBlockByBlock) {
  HudsonMessage m;
  m.number = 4711;
  m.board = 5;
  m.attr = 0xC0;
  m.net_attr = 0xFF;
  m.dest_zone = 2, m.dest_net = 2410, m.dest_node = 17;
  m.orig_zone = 0xFE, m.orig_net = 0xABCD, m.orig_node = 0x1234;
  m.cost = 65535;
  m.to = "Jane Doe";
  m.from = std::string(35, 'F');
  m.subject = "Ten chars!";
  const std::string full(255, 'x');
  // The blocks cover a short one, one with 255 used characters, an empty one and a last one. Only
  // the used characters are joined: 12 + 255 + 0 + 4, and the closing 0 makes 272 bytes.
  m.blocks = {"First line\r\n", full, "", "end\r"};
  base.Add(m);
  // Bytes behind the lengths of the source texts do not reach the target.
  harness::PutChars(base.headers, 42 + 1 + 8, "junk");

  // The program's start must fall between these two readings, so they have to enclose the run
  // closely.
  const uint32_t before = DosNow();
  harness::RunResult r = Convert();
  const uint32_t after = DosNow();
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner + Line("Message Board 5") + Line("Processing Message 4711") + Line("Finished."));

  // The closing 0 is added as a counted string, because appending the literal "\0" would add
  // nothing.
  const Bytes text = "First line\r\n" + full + "end\r" + std::string(1, '\0');
  EXPECT_EQ(Text(5), text);
  auto headers = Headers(5);
  ASSERT_EQ(headers.size(), 1u);
  const Bytes& h = headers[0];
  EXPECT_EQ(U16(h, 0), 0);
  EXPECT_EQ(U16(h, 2), 0);
  EXPECT_EQ(U32(h, 4), 0u);           // TextOffset
  EXPECT_EQ(U32(h, 8), text.size());  // TextLength, the 0 included
  EXPECT_EQ(U16(h, 12), 2);           // DestZone
  EXPECT_EQ(U16(h, 14), 2410);
  EXPECT_EQ(U16(h, 16), 17);
  EXPECT_EQ(U16(h, 18), 0);     // DestPoint
  EXPECT_EQ(U16(h, 20), 0xFE);  // OrigZone, widened
  EXPECT_EQ(U16(h, 22), 0xABCD);
  EXPECT_EQ(U16(h, 24), 0x1234);
  EXPECT_EQ(U16(h, 26), 0);      // OrigPoint
  EXPECT_EQ(U16(h, 28), 65535);  // Cost
  // Bit 7 is dropped, so 0xC0 becomes 0x40; in the next field only the low five bits remain, so
  // 0xFF becomes 0x1F.
  EXPECT_EQ(U8(h, 30), 0x40);    // MessageAttr without bit 7
  EXPECT_EQ(U8(h, 31), 0x1F);    // NetAttr without bits 5 to 7
  EXPECT_EQ(U8(h, 32), 0);
  EXPECT_EQ(U32(h, 33), 0x1ACF73C0u);  // 1993-06-15 14:30:00
  EXPECT_GE(U32(h, 37), before);       // EntryDateTime: the run's start
  EXPECT_LE(U32(h, 37), after);
  // A text field is a length byte, the characters and zeros up to its full size, here 1 + 8 + 27 =
  // 36. The "junk" planted behind the source name would show up among the zeros.
  EXPECT_EQ(h.substr(41, 36),
            "\x08"
            "Jane Doe" +
                std::string(27, '\0'));
  EXPECT_EQ(h.substr(77, 36), "\x23" + std::string(35, 'F'));
  EXPECT_EQ(h.substr(113, 73),
            "\x0A"
            "Ten chars!" +
                std::string(62, '\0'));
}

TEST_F(TorsemaTest, PassesOverOtherBoardsAndDeletedMessagesSilently) {
  // Boards 0, 201 and 255 lie outside 1 to 200. The other two are on a valid board but have bit 0
  // of the attribute set, which marks a deleted message; 0xC1 shows that other bits do not change
  // this.
  const struct { uint8_t board, attr; } skipped[] = {{0, 0}, {201, 0}, {255, 0}, {3, 0x01}, {3, 0xC1}};
  int16_t number = 100;
  for (const auto& s : skipped) {
    HudsonMessage m;
    m.number = number++;
    m.board = s.board;
    m.attr = s.attr;
    base.Add(m);
  }
  HudsonMessage kept;
  kept.number = 7;
  // Board 200 is the highest one converted, so this message also checks the upper limit from
  // inside.
  kept.board = 200;
  base.Add(kept);

  harness::RunResult r = Convert();
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner + Line("Message Board 200") + Line("Processing Message 7") + Line("Finished."));
  // Neither the deleted messages on board 3 nor those on other boards may create area files.
  EXPECT_EQ(inst.tree.List("QLX/MSGS/AREA1"), std::vector<std::string>{});
  EXPECT_EQ(inst.tree.List("QLX/MSGS/AREA2"), (std::vector<std::string>{"MSGH200.BBS", "MSGT200.BBS"}));
  EXPECT_EQ(Headers(200).size(), 1u);
}

TEST_F(TorsemaTest, ReopensAnAreaWhenItsBoardComesBack) {
  // The board changes with every message, so area 1 is left and then taken up again within one
  // run.
  for (auto [number, board, text] : {std::tuple{1, 1, "one"}, {2, 2, "two"}, {3, 1, "three"}}) {
    HudsonMessage m;
    m.number = static_cast<int16_t>(number);
    m.board = static_cast<uint8_t>(board);
    m.blocks = {text};
    base.Add(m);
  }
  harness::RunResult r = Convert();
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, kBanner + Line("Message Board 1") + Line("Processing Message 1") +
                       Line("Message Board 2") + Line("Processing Message 2") + Line("Message Board 1") +
                       Line("Processing Message 3") + Line("Finished."));
  auto area1 = Headers(1);
  ASSERT_EQ(area1.size(), 2u);
  // The length is given because the literal holds zeros. "one" and its 0 take 4 bytes, so the
  // second text starts at offset 4 and has length 6.
  EXPECT_EQ(Text(1), Bytes("one\0three\0", 10));
  EXPECT_EQ(U32(area1[1], 4), U32(area1[0], 8));  // second offset = first length
  EXPECT_EQ(TextOf(area1[1], Text(1)), Bytes("three\0", 6));
  EXPECT_EQ(Text(2), Bytes("two\0", 4));
}

TEST_F(TorsemaTest, NamesAreasInTheirHundreds) {
  // These are the first and last boards of each folder, where a slip of one in the grouping would
  // show.
  for (int board : {1, 100, 101, 200}) {
    HudsonMessage m;
    m.board = static_cast<uint8_t>(board);
    base.Add(m);
  }
  ASSERT_EQ(Convert().exit_code, 0);
  EXPECT_EQ(inst.tree.List("QLX/MSGS/AREA1"),
            (std::vector<std::string>{"MSGH001.BBS", "MSGH100.BBS", "MSGT001.BBS", "MSGT100.BBS"}));
  EXPECT_EQ(inst.tree.List("QLX/MSGS/AREA2"),
            (std::vector<std::string>{"MSGH101.BBS", "MSGH200.BBS", "MSGT101.BBS", "MSGT200.BBS"}));
}

TEST_F(TorsemaTest, AnEmptyTextIsItsClosingZero) {
  HudsonMessage m;
  m.blocks = {};
  base.Add(m);
  m.blocks = {"", ""};  // blocks whose length is 0 add nothing
  base.Add(m);
  ASSERT_EQ(Convert().exit_code, 0);
  // Each message contributes one byte, its closing 0. The lengths are therefore 1 and 1, and the
  // second text starts at offset 1.
  EXPECT_EQ(Text(1), Bytes(2, '\0'));
  auto h = Headers(1);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(U32(h[0], 8), 1u);
  EXPECT_EQ(U32(h[1], 4), 1u);
  EXPECT_EQ(U32(h[1], 8), 1u);
}

TEST_F(TorsemaTest, PrintsTheMessageNumberSigned) {
  HudsonMessage m;
  // 0x9C40 is 40000 unsigned; as a signed 16-bit value it is 40000 - 65536 = -25536.
  m.number = static_cast<int16_t>(0x9C40);  // stored as the bytes 0x40, 0x9C
  base.Add(m);
  harness::RunResult r = Convert();
  ASSERT_EQ(r.exit_code, 0) << r;
  // This checks the input itself: the number must be stored low byte first for the printed value
  // to mean anything.
  EXPECT_EQ(base.headers.substr(0, 2), "\x40\x9C");
  EXPECT_NE(r.out.find(Line("Processing Message -25536")), std::string::npos) << r.out;
}

// The parts that do not read come from the run's start, as EntryDateTime
// records it (seconds aside).
TEST_F(TorsemaTest, TakesUnreadableDatePartsFromTheRunsStart) {
  HudsonMessage m;
  // Hour 25, minute 61, month 13 and day 32 are all too large, but the year 93 reads. The second
  // message has a readable date and keeps the bad time, so date and time parts are replaced
  // independently.
  m.time = "25:61";
  m.date = "13-32-93";
  base.Add(m);
  m.date = "06-15-05";
  base.Add(m);
  ASSERT_EQ(Convert().exit_code, 0);
  auto h = Headers(1);
  ASSERT_EQ(h.size(), 2u);
  DateTime entry = Unpack(U32(h[0], 37));
  // The expected values come from the entry time in the file, not from a clock read here, so a
  // minute passing during the run cannot upset the comparison. The seconds are 0, not those of the
  // run.
  EXPECT_EQ(Unpack(U32(h[0], 33)), (DateTime{1993, entry.month, entry.day, entry.hour, entry.minute, 0}));
  EXPECT_EQ(Unpack(U32(h[1], 33)), (DateTime{2005, 6, 15, entry.hour, entry.minute, 0}));
  EXPECT_EQ(U32(h[1], 37), U32(h[0], 37));  // one entry time for the run
}

// A second run appends: the first run's bytes stay as they were and the
// new texts start where the old ones end.
TEST_F(TorsemaTest, AppendsToExistingAreas) {
  HudsonMessage m;
  m.blocks = {"alpha\r"};
  base.Add(m);
  m.board = 2;
  base.Add(m);
  ASSERT_EQ(Convert().exit_code, 0);
  const Bytes old_headers = inst.tree.Read(Area(1, 'H')), old_text = Text(1);

  // The same base is converted again, so area 1 must end up with its old text twice and a second
  // header whose offset is the old text's size.
  harness::RunResult r = Convert();
  ASSERT_EQ(r.exit_code, 0) << r;
  const Bytes headers = inst.tree.Read(Area(1, 'H')), text = Text(1);
  EXPECT_EQ(headers.substr(0, old_headers.size()), old_headers);
  EXPECT_EQ(text, old_text + old_text);
  auto h = Headers(1);
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(U32(h[1], 4), old_text.size());
  EXPECT_EQ(Headers(2).size(), 2u);
}

// Whole old headers stay byte for byte whatever their texts claim, also
// when the texts go beyond the end of the text file or the headers are
// junk; only a part of a header at the end is cut off. The new messages
// follow the old headers, their texts behind the old text.
TEST_F(TorsemaTest, KeepsEveryWholeOldHeader) {
  Bytes beyond;
  for (uint32_t offset : {100u, 5000u}) {
    Bytes h(kHeaderSize, '\0');
    harness::PutU32(h, 4, offset);
    harness::PutU32(h, 8, 40);
    harness::PutText(h, 113, "Old message");
    beyond += h;
  }
  const Bytes junk(2 * kHeaderSize, '\xFF');
  const struct {
    const char* name;
    Bytes headers;
    size_t kept;  // bytes of them that stay
  } cases[] = {
      {"two headers whose texts go beyond the text file", beyond, beyond.size()},
      {"two headers of junk", junk, junk.size()},
      {"and a part of a third", beyond + Bytes(100, 'p'), beyond.size()},
  };
  HudsonMessage m;
  m.blocks = {"new\r"};
  base.Add(m);
  base.Add(m);
  const Bytes old_text(27, 'o');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    inst.tree.Write(Area(1, 'H'), c.headers);
    inst.tree.Write(Area(1, 'T'), old_text);
    harness::RunResult r = Convert();
    ASSERT_EQ(r.exit_code, 0) << r;
    EXPECT_EQ(r.err.find("cut back") != std::string::npos, c.kept < c.headers.size()) << r.err;
    const Bytes headers = inst.tree.Read(Area(1, 'H'));
    EXPECT_EQ(headers.substr(0, c.kept), c.headers.substr(0, c.kept));
    auto h = Headers(1);
    ASSERT_EQ(h.size(), c.kept / kHeaderSize + 2);
    EXPECT_EQ(U32(h[h.size() - 2], 4), old_text.size());
    EXPECT_EQ(U32(h[h.size() - 1], 4), old_text.size() + 5);
    EXPECT_EQ(Text(1), old_text + Bytes("new\r\0new\r\0", 10));
  }
}

// An existing pair is opened exclusively: while another program reads the
// header file, the run ends with error 5 and the area stays as it was.
TEST_F(TorsemaTest, OpensAnExistingAreaExclusively) {
  base.Add(HudsonMessage{});
  ASSERT_EQ(Convert().exit_code, 0);
  const Bytes headers = inst.tree.Read(Area(1, 'H')), text = Text(1);

  // A read lock needs only a descriptor open for reading. O_CLOEXEC keeps the descriptor from
  // passing into the program that is started.
  int fd = open(inst.tree.path(Area(1, 'H')).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  // A lock of this kind belongs to the open file description, so other opens and closes of the
  // same file in this process do not release it. It has to last until the run has ended; close(fd)
  // gives it up.
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &lock), 0);
  harness::RunResult r = Convert();
  close(fd);
  EXPECT_EQ(r.exit_code, 5) << r;
  EXPECT_EQ(inst.tree.Read(Area(1, 'H')), headers);
  EXPECT_EQ(Text(1), text);
}

TEST_F(TorsemaTest, RefusesWithExitCode1) {
  base.Add(HudsonMessage{});
  // Three complete copies are written and one file is then removed from two of them, so each of
  // those cases lacks exactly one file.
  base.Write(inst.tree, "HUDSON");
  base.Write(inst.tree, "NOTEXT");
  base.Write(inst.tree, "NOHEADER");
  std::filesystem::remove(inst.tree.path("NOTEXT/MSGTXT.BBS"));
  std::filesystem::remove(inst.tree.path("NOHEADER/MSGHDR.BBS"));
  const std::string hudson = inst.tree.path("HUDSON");
  const std::string usage = Line("Incorrect Command Line Format") + Line("Format : TORSEMA <msgbasepath>") +
                            Line("eg.      TORSEMA c:\\bbs\\msgbase\\");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"no argument", {}, kBanner + usage},
      {"two arguments", {hudson, hudson}, kBanner + usage},
      {"the node switch counts", {hudson, "-N2"}, kBanner + usage},
      {"missing directory",
       {inst.tree.path("NONE") + "\\"},
       kBanner + "Could Not find " + inst.tree.path("NONE") + "\\\n"},
      {"no headers", {inst.tree.path("NOHEADER")}, kBanner + "Could Not Find MSGHDR.BBS\n"},
      {"no text", {inst.tree.path("NOTEXT") + "\\"}, kBanner + "Could Not Find MSGTXT.BBS\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is removed before each case, so finding it afterwards proves that this run
    // created it. Even a run refused for its arguments makes the area folders, but no files in
    // them.
    std::filesystem::remove_all(inst.tree.path("QLX/MSGS/AREA1"));
    harness::RunResult r = inst.Run("torsema", c.args);
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(inst.tree.Exists("QLX/MSGS/AREA1"));
    EXPECT_TRUE(inst.tree.Exists("QLX/MSGS/AREA2"));
    EXPECT_EQ(inst.tree.List("QLX/MSGS/AREA1"), std::vector<std::string>{});
  }
}

TEST_F(TorsemaTest, RefusesWithoutTheMessageBaseDirectory) {
  std::filesystem::remove_all(inst.tree.path("QLX/MSGS"));
  base.Add(HudsonMessage{});
  harness::RunResult r = Convert();
  EXPECT_EQ(r.exit_code, 1) << r;
  // The banner is missing from the expected output: this refusal comes before it is printed. The
  // missing directory is not created either.
  EXPECT_EQ(r.out, Line("Can Not Find MessageBase Path : " + inst.config.message_path) +
                       Line("Run CONFIG.EXE or Make It!"));
  EXPECT_FALSE(inst.tree.Exists("QLX/MSGS"));
}

// Damaged Hudson bases end with read error 100 after what could be
// converted; the Hudson files are only read.
TEST_F(TorsemaTest, EndsWithError100AtAPartialHeaderOrMissingBlocks) {
  HudsonMessage m;
  m.blocks = {"kept"};
  base.Add(m);

  SCOPED_TRACE("partial last header");
  HudsonBase partial = base;
  // The 100 bytes are less than a 187-byte header. The message before them is whole and must still
  // be converted before the read error ends the run.
  partial.headers += Bytes(100, 'p');
  partial.Write(inst.tree, "PARTIAL");
  auto before = inst.tree.Snapshot("PARTIAL");
  harness::RunResult r = inst.Run("torsema", {inst.tree.path("PARTIAL")});
  EXPECT_EQ(r.exit_code, 100) << r;
  EXPECT_NE(r.err.find("Runtime error 100 at read "), std::string::npos) << r.err;
  EXPECT_EQ(Text(1), Bytes("kept\0", 5));
  EXPECT_EQ(Headers(1).size(), 1u);
  EXPECT_EQ(inst.tree.Snapshot("PARTIAL"), before);

  SCOPED_TRACE("blocks beyond the end of the text");
  // The area made by the first half is removed, since this run would otherwise append to it and
  // the exact text below would not match.
  std::filesystem::remove_all(inst.tree.path("QLX/MSGS/AREA1"));
  HudsonBase beyond = base;
  HudsonMessage b;
  b.board = 1;
  b.first_block = 0;
  b.block_count = 3;  // block 0 is there, block 1 is not
  beyond.Add(b);
  beyond.Write(inst.tree, "BEYOND");
  before = inst.tree.Snapshot("BEYOND");
  r = inst.Run("torsema", {inst.tree.path("BEYOND")});
  EXPECT_EQ(r.exit_code, 100) << r;
  // The second text stops after its one available block. Its characters have reached the text
  // file, but only the first message has a header, so no header points at the cut text.
  EXPECT_EQ(Text(1), Bytes("kept\0kept", 9));  // the second text, cut, with no 0
  EXPECT_EQ(Headers(1).size(), 1u);
  EXPECT_EQ(inst.tree.Snapshot("BEYOND"), before);
}

TEST_F(TorsemaTest, AHeaderFileWithoutItsTextFileEndsWithError2) {
  base.Add(HudsonMessage{});
  inst.tree.MakeDir("QLX/MSGS/AREA1");
  // The header file alone makes the area count as existing, so the missing text file is an error
  // and is not created. The header file must stay empty.
  inst.tree.Write(Area(1, 'H'), "");
  harness::RunResult r = Convert();
  EXPECT_EQ(r.exit_code, 2) << r;
  EXPECT_EQ(inst.tree.Read(Area(1, 'H')), "");
  EXPECT_FALSE(inst.tree.Exists(Area(1, 'T')));
}

// An area's text file held beyond 2 GiB: TextOffset could not say where a
// new text starts, so the run ends before the header is written.
TEST_F(TorsemaTest, ATextBeyondTheReachOfTextOffsetEndsWithError101) {
  base.Add(HudsonMessage{});
  inst.tree.MakeDir("QLX/MSGS/AREA1");
  inst.tree.Write(Area(1, 'H'), "");
  inst.tree.Write(Area(1, 'T'), "");
  // Eight bytes are left below 2 GiB, while the default message needs 15: 14 characters and the
  // closing 0. The new text would therefore cross the limit, and the header file must stay empty.
  std::filesystem::resize_file(inst.tree.path(Area(1, 'T')), (uint64_t{1} << 31) - 8);  // sparse
  harness::RunResult r = Convert();
  EXPECT_EQ(r.exit_code, 101) << r;
  EXPECT_NE(r.err.find("MSGT001.BBS"), std::string::npos) << r.err;
  EXPECT_EQ(inst.tree.Size(Area(1, 'H')), 0u);
  std::filesystem::remove(inst.tree.path(Area(1, 'T')));
}

// A disk that fills up in the middle of a text: whatever reached the disk,
// every header there points at a whole text with its closing 0.
TEST_F(TorsemaTest, AFullDiskLeavesNoHeaderWithoutItsText) {
  // 511 bytes of text a message: the header file has written some of its
  // buffers when the text file reaches the limit.
  HudsonMessage m;
  // Two blocks of 255 characters and the closing 0 make the 511 bytes.
  m.blocks = {std::string(255, 't'), std::string(255, 't')};
  base.Add(m);
  // All further messages share the first one's two blocks, so the Hudson text stays at 512 bytes
  // and the headers at 2501 * 187 = 467687, both below the limit set later. The converted text
  // would need 2501 * 511 = 1278011 bytes and must run into it.
  m.first_block = 0;
  for (int i = 0; i < 2500; ++i) base.Add(m);
  base.Write(inst.tree, "HUDSON");
  inst.WriteConfig();

  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limited = saved;
  // Only the soft limit is lowered, so it can be raised again without special rights. The child
  // inherits it, and it also binds this process; the sources are therefore written before it, and
  // it is lifted before any result is checked.
  limited.rlim_cur = 1000000;  // the texts of about 1957 messages
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  harness::RunResult r = harness::Run("torsema", {inst.tree.path("HUDSON")}, inst.Options());
  setrlimit(RLIMIT_FSIZE, &saved);

  EXPECT_EQ(r.exit_code, 101) << r;
  const Bytes text = Text(1);
  // The text file is filled to the last byte allowed. 1956 whole texts take 999516 bytes, so the
  // remaining 484 belong to a cut one that no header may point at.
  EXPECT_EQ(text.size(), 1000000u);
  auto headers = Headers(1);
  EXPECT_GT(headers.size(), 1000u);
  for (const Bytes& h : headers) ASSERT_EQ(TextOf(h, text), std::string(510, 't') + '\0');
}

}  // namespace
