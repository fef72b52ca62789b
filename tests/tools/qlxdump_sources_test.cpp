// qlxdump on every source format the converters read: each file is written
// here through the subsystems' own record layouts (or as the text lines a
// source holds), and the dump must give back what was written, field by
// field, told by the file's name or named by --type for a renamed copy on
// standard input. CONFIG.QLX shows where its directories lead.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/record.h"
#include "filebases/remote_access.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/remote_access.h"
#include "tests/harness/harness.h"
#include "tests/tools/json_lines.h"
#include "users/userbase.h"

namespace {

using tools_test::Json;
using tools_test::JsonLines;

template <class Record>
harness::Bytes BytesOf(const std::vector<Record>& records) {
  harness::Bytes b;
  for (const Record& r : records) {
    char bytes[sizeof(Record)];
    qlx::ToBytes(r, bytes);
    b.append(bytes, sizeof bytes);
  }
  return b;
}

template <size_t N>
void SetChars(qlx::Bytes<N>& field, std::string_view s) {
  std::memset(field.data(), ' ', N);
  std::memcpy(field.data(), s.data(), std::min(N, s.size()));
}

struct Expected {
  size_t index;  // record (from 0) or line (from 1)
  const char* field;
  Json value;
};

struct Source {
  const char* name;  // as the source BBS names the file
  const char* type;  // the kind for --type
  harness::Bytes bytes;
  size_t items;  // records or lines
  std::vector<Expected> expected;
};

std::vector<Source> Sources() {
  std::vector<Source> sources;

  qlx::RbbsUserRecord rbbs = qlx::ZeroRecord<qlx::RbbsUserRecord>();
  SetChars(rbbs.Name, "JANE DOE");
  SetChars(rbbs.CityState, "Springfield, IL");
  rbbs.SecurityLevel = -3;
  SetChars(rbbs.LastCallYear, "93");
  sources.push_back({"USERS",
                     "rbbs-users",
                     BytesOf(std::vector{rbbs, rbbs}),
                     2,
                     {{1, "Name", "JANE DOE" + std::string(23, ' ')},
                      {0, "SecurityLevel", -3},
                      {0, "LastCallYear", "93"}}});

  qlx::SpitfireUserRecord sf = qlx::ZeroRecord<qlx::SpitfireUserRecord>();
  sf.UserName.set("Fritz M\x81ller");
  sf.Security = 250;
  sf.Setting270 = 7;
  sources.push_back({"SFUSERS.DAT",
                     "spitfire-users",
                     BytesOf(std::vector{sf}),
                     1,
                     {{0, "UserName", "Fritz M\u00FCller"}, {0, "Security", 250}, {0, "Setting270", 7}}});

  qlx::RaFileAreaRecord ra = qlx::ZeroRecord<qlx::RaFileAreaRecord>();
  ra.AreaName.set("Utilities");
  ra.AreaDirectory.set("C:\\RA\\FILES\\UTILS");
  ra.SysopFlags = {1, 2, 3, 4};
  sources.push_back({"FILES.RA",
                     "ra-file-areas",
                     BytesOf(std::vector{ra}),
                     1,
                     {{0, "AreaDirectory", "C:\\RA\\FILES\\UTILS"}, {0, "SysopFlags", {1, 2, 3, 4}}}});

  qlx::RaMessageAreaRecord rm = qlx::ZeroRecord<qlx::RaMessageAreaRecord>();
  rm.AreaName.set("Local Chat");
  rm.MessageKinds = 3;
  rm.AkaIndex = 2;
  sources.push_back({"MESSAGES.RA",
                     "ra-message-areas",
                     BytesOf(std::vector{rm, rm, rm}),
                     3,
                     {{2, "AreaName", "Local Chat"}, {1, "MessageKinds", 3}, {0, "AkaIndex", 2}}});

  qlx::StandardMenuRecord menu = qlx::ZeroRecord<qlx::StandardMenuRecord>();
  menu.DisplayText.set("@YMain Menu");
  menu.HotKey = 'f';
  menu.Background = 9;
  sources.push_back({"MAIN.MNU",
                     "standard-menu",
                     BytesOf(std::vector{menu, menu}),
                     2,
                     {{1, "DisplayText", "@YMain Menu"}, {1, "HotKey", "f"}, {0, "Background", 9}}});

  sources.push_back({"LIDX.DEF",
                     "lidx",
                     "c:\\rbbs\\util  \r\n\r\nD:\\GAMES\\\n",
                     3,
                     {{1, "DirectoryPath", "C:\\RBBS\\UTIL\\"},
                      {2, "DirectoryPath", ""},
                      {3, "DirectoryPath", "D:\\GAMES\\"}}});
  sources.push_back({"DIR.CAT",
                     "dir-cat",
                     "\"UTIL\",\"12\",\"Utilities\"\r\nno quotes\r\n",
                     2,
                     {{1, "AreaNumber", "12"}, {1, "AreaName", "Utilities"}, {2, "AreaNumber", ""}}});
  // Columns 1-12 name, 13-21 size, 22-31 date (mm-dd-yy in 24-31), 32-76
  // description (from 34), 77-79 category.
  auto column = [](std::string s, size_t width) { return s + std::string(width - s.size(), ' '); };
  const std::string master = column("ARCPEEK.ZIP", 12) + "    12345" + "  06-21-92" +
                             column("  Peeks into archives", 45) + "012\r\n";
  sources.push_back({"MASTER90.DIR",
                     "master-dir",
                     master,
                     1,
                     {{1, "FileName", "ARCPEEK.ZIP "},
                      {1, "FileDate", "1992-06-21"},
                      {1, "Category", "012"},
                      {1, "Bookkeeping", 0}}});
  sources.push_back(
      {"FILES.BBS",
       "files-bbs",
       "-- a comment\r\nREADME.TXT   Read me first\r\nGAME.ZIP     A game\x1A"
       "AFTER.ZIP\r\n",
       3,
       {{2, "FileName", "README.TXT"}, {2, "Description", "Read me first"}, {3, "FileName", "GAME.ZIP"}}});
  sources.push_back({"SFFILES.BBS",
                     "sffiles-bbs",
                     column("NEWGAME.ZIP  12345  01-02-93", 33) + "A new game\n",
                     1,
                     {{1, "FileName", "NEWGAME.ZIP"}, {1, "Description", "A new game"}}});
  return sources;
}

TEST(QlxdumpSources, EachSourceFormatGivesBackWhatWasWritten) {
  harness::TempTree tree;
  for (const Source& s : Sources()) {
    SCOPED_TRACE(s.name);
    tree.Write(std::string("src/") + s.name, s.bytes);
    harness::RunResult by_name =
        harness::Run("qlxdump", {"--json", tree.path(std::string("src/") + s.name)}, {});
    harness::RunOptions piped;
    piped.stdin_text = s.bytes;
    harness::RunResult by_type = harness::Run("qlxdump", {"--json", "--type", s.type, "-"}, piped);
    for (const harness::RunResult& r : {by_name, by_type}) {
      ASSERT_EQ(r.exit_code, 0) << r;
      std::vector<Json> items = JsonLines(r.out);
      ASSERT_EQ(items.size(), s.items) << r;
      for (const Expected& e : s.expected) {
        const Json& item = items.at(items.front().contains("line") ? e.index - 1 : e.index);
        EXPECT_EQ(item[e.field], e.value) << e.field << " of " << e.index << "\n" << item;
      }
    }
  }
}

// MSGHDR.BBS with its MSGTXT.BBS: each header with the text of its blocks,
// from either file's name.
TEST(QlxdumpSources, HudsonHeadersCarryTheTextOfTheirBlocks) {
  harness::TempTree tree;
  qlx::HudsonHeaderRecord h = qlx::ZeroRecord<qlx::HudsonHeaderRecord>();
  h.BoardNumber = 3;
  h.FirstBlock = 1;
  h.BlockCount = 2;
  h.DateText.set("06-15-93");
  h.Subject.set("Hello");
  qlx::HudsonTextBlock blocks[3];
  const char* texts[3] = {"unused", "Hello, ", "world\r"};
  for (int i = 0; i < 3; ++i) {
    blocks[i] = qlx::ZeroRecord<qlx::HudsonTextBlock>();
    blocks[i].Characters.set(texts[i]);
  }
  tree.Write("MSGHDR.BBS", BytesOf(std::vector{h}));
  tree.Write("msgtxt.bbs", BytesOf(std::vector(blocks, blocks + 3)));
  for (const char* name : {"MSGHDR.BBS", "msgtxt.bbs"}) {
    harness::RunResult r = harness::Run("qlxdump", {"--json", tree.path(name)}, {});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<Json> items = JsonLines(r.out);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["Subject"], "Hello");
    EXPECT_EQ(items[0]["BoardNumber"], 3);
    EXPECT_EQ(items[0]["Text"], "Hello, world\r");
  }
}

// --summary: one line per file with its counts, what is passed over and
// why, and the dates it spans.
TEST(QlxdumpSources, SummaryCountsWhatIsPassedOver) {
  harness::TempTree tree;
  qlx::HudsonHeaderRecord h = qlx::ZeroRecord<qlx::HudsonHeaderRecord>();
  h.BoardNumber = 1;
  h.TimeText.set("10:00");
  h.DateText.set("06-15-93");
  qlx::HudsonHeaderRecord deleted = h, later = h, board0 = h;
  deleted.MessageAttr = 1;
  later.DateText.set("01-02-94");
  board0.BoardNumber = 0;
  tree.Write("MSGHDR.BBS", BytesOf(std::vector{h, deleted, later, board0}));
  tree.Write("MSGTXT.BBS", "");
  harness::RunResult r = harness::Run("qlxdump", {"--summary", tree.path("MSGHDR.BBS")}, {});
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_EQ(r.out, tree.path("MSGHDR.BBS") +
                       ": HudsonHeaderRecord, 4 records, 2 in use, 1 passed over (board outside "
                       "1-200), 1 passed over (deleted), dates 1993-06-15 to 1994-01-02\n");
}

TEST(QlxdumpSources, ConfigShowsWhereEachDirectoryLeads) {
  harness::Installation inst;
  inst.config.menu_path = "C:\\MENUS\\";
  inst.WriteConfig();
  harness::RunOptions options;
  options.env = {{"QLX_DRIVE_C", inst.tree.path("QLX")}};
  harness::RunResult r = harness::Run("qlxdump", {"--json", inst.system_dir() + "/CONFIG.QLX"}, options);
  ASSERT_EQ(r.exit_code, 0) << r;
  std::vector<Json> items = JsonLines(r.out);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["MenuPath"]["dos"], "C:\\MENUS\\");
  EXPECT_EQ(items[0]["MenuPath"]["linux"], inst.tree.path("QLX/MENUS"));
  EXPECT_EQ(items[0]["MenuPath"]["exists"], true);
  EXPECT_EQ(items[0]["UserBasePath"]["linux"], inst.tree.path("QLX/USERS"));
  EXPECT_EQ(items[0]["UserBasePath"]["writable"], true);
}

// A directory that leads nowhere on this machine is shown with what to do,
// as the converters say it.
TEST(QlxdumpSources, ConfigSaysWhereADirectoryStops) {
  harness::Installation inst;
  inst.config.menu_path = "D:\\MENUS\\";
  inst.config.message_path = "C:\\GONE\\MSGS\\";
  inst.WriteConfig();
  harness::RunOptions options;
  options.env = {{"QLX_DRIVE_C", inst.tree.path("QLX")}};
  harness::RunResult r = harness::Run("qlxdump", {inst.system_dir() + "/CONFIG.QLX"}, options);
  ASSERT_EQ(r.exit_code, 0) << r;
  EXPECT_NE(
      r.out.find("\"D:\\MENUS\\\"  -> not found (DOS error 3): drive D: is not mapped: set QLX_DRIVE_D\n"),
      std::string::npos)
      << r;
  EXPECT_NE(r.out.find("\"C:\\GONE\\MSGS\\\"  -> not found (DOS error 3): " + inst.tree.path("QLX") +
                       ": no GONE\n"),
            std::string::npos)
      << r;
}

}  // namespace
