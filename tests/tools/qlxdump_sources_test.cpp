// qlxdump on every source format the converters read: each file is written
// here through the subsystems' own record layouts (or as the text lines a
// source holds), and the dump must give back what was written, field by
// field, told by the file's name or named by --type for a renamed copy on
// standard input. CONFIG.QLX shows where its directories lead.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/record.h"
#include "filebases/remote_access.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/message_base.h"
#include "messages/remote_access.h"
#include "tests/harness/harness.h"
#include "tests/tools/json_lines.h"
#include "users/userbase.h"

namespace {

using tools_test::Json;
using tools_test::JsonLines;

// Each record goes through qlx::ToBytes into a buffer of its own size and the buffers are joined
// with nothing between them, so the result is records.size() * sizeof(Record) bytes long; an empty
// vector gives an empty file.
template <class Record>
harness::Bytes BytesOf(const std::vector<Record>& records) {
  harness::Bytes b;
  for (const Record& r : records) {
    char bytes[sizeof(Record)];
    qlx::ToBytes(r, bytes);
    // The length is given because records hold zero bytes; appending the buffer as a C string
    // would stop at the first one.
    b.append(bytes, sizeof bytes);
  }
  return b;
}

// Fills a fixed-width text field that has neither length byte nor terminator: blanks over all N
// bytes, then the text on top. Without the blanks the zeros of ZeroRecord would stay behind the
// text. A text longer than N is cut to N.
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

// `bytes` is used twice, as a file called `name` and as standard input with `type`, so both must
// lead to the same layout. `items` also counts lines that hold no entry, such as comments and
// empty lines.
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
  // Comes back as -3 only if the dump reads the field as signed.
  rbbs.SecurityLevel = -3;
  SetChars(rbbs.LastCallYear, "93");
  // Two equal records with a check on each: a wrong record size would shift the second Name. Its 8
  // characters are followed by 23 blanks, 31 in all, because the dump keeps the padding of this
  // field.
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
  // Expected back as a JSON array of four numbers, one per byte.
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
  // Each of the three equal records has another field checked, so the fields must sit right at
  // every record offset.
  sources.push_back({"MESSAGES.RA",
                     "ra-message-areas",
                     BytesOf(std::vector{rm, rm, rm}),
                     3,
                     {{2, "AreaName", "Local Chat"}, {1, "MessageKinds", 3}, {0, "AkaIndex", 2}}});

  qlx::StandardMenuRecord menu = qlx::ZeroRecord<qlx::StandardMenuRecord>();
  menu.DisplayText.set("@YMain Menu");
  // One byte in the record, but a one-letter text in the dump: "f", not 102. Background stays a
  // number.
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
  // A line without quotes is still an item, with its fields empty, rather than an error.
  sources.push_back({"DIR.CAT",
                     "dir-cat",
                     "\"UTIL\",\"12\",\"Utilities\"\r\nno quotes\r\n",
                     2,
                     {{1, "AreaNumber", "12"}, {1, "AreaName", "Utilities"}, {2, "AreaNumber", ""}}});
  // Columns 1-12 name, 13-21 size, 22-31 date (mm-dd-yy in 24-31), 32-76
  // description (from 34), 77-79 category.
  auto column = [](std::string s, size_t width) { return s + std::string(width - s.size(), ' '); };
  // The widths add up to the columns above: 12 + 9 + 10 + 45 + 3 = 79. A text given to `column`
  // must not be longer than its width, since the subtraction is unsigned and would wrap.
  const std::string master = column("ARCPEEK.ZIP", 12) + "    12345" + "  06-21-92" +
                             column("  Peeks into archives", 45) + "012\r\n";
  // FileName keeps the blank that fills its 12 columns, while the date mm-dd-yy is turned into ISO
  // form.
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
  // The first 28 characters are padded to 33, so the description starts in column 34.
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
    // Standard input has no name to tell the format by, so --type has to name it; the file on disk
    // is dumped without --type.
    harness::RunOptions piped;
    piped.stdin_text = s.bytes;
    harness::RunResult by_type = harness::Run("qlxdump", {"--json", "--type", s.type, "-"}, piped);
    for (const harness::RunResult& r : {by_name, by_type}) {
      ASSERT_EQ(r.exit_code, 0) << r;
      std::vector<Json> items = JsonLines(r.out);
      // Has to stop the test on a mismatch: front() and at() below need the items to be there.
      ASSERT_EQ(items.size(), s.items) << r;
      for (const Expected& e : s.expected) {
        // Items of text sources carry a "line" member and are counted from 1, records from 0:
        // index 3 of LIDX.DEF is items[2], index 1 of USERS is items[1].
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
  // Blocks count from 0, so the header covers blocks 1 and 2. Block 0 says "unused" and must not
  // turn up in the text, which is "Hello, " and "world\r" joined.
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
  // Lower case on purpose: the partner of MSGHDR.BBS has to be found whatever the case of its
  // name, also on a file system that tells the two apart.
  tree.Write("msgtxt.bbs", BytesOf(std::vector(blocks, blocks + 3)));
  for (const char* name : {"MSGHDR.BBS", "msgtxt.bbs"}) {
    harness::RunResult r = harness::Run("qlxdump", {"--json", tree.path(name)}, {});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<Json> items = JsonLines(r.out);
    // One item for the one header, not three for the blocks, even when the text file is the one
    // named.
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
  // Each copy differs from `h` in a single field, so each count below has one cause. Only `h` and
  // `later` are in use: 4 records = 2 in use + 1 outside the boards + 1 deleted.
  qlx::HudsonHeaderRecord deleted = h, later = h, board0 = h;
  deleted.MessageAttr = 1;
  later.DateText.set("01-02-94");
  board0.BoardNumber = 0;
  tree.Write("MSGHDR.BBS", BytesOf(std::vector{h, deleted, later, board0}));
  // None of the headers has blocks, so an empty text file is enough for them.
  tree.Write("MSGTXT.BBS", "");
  harness::RunResult r = harness::Run("qlxdump", {"--summary", tree.path("MSGHDR.BBS")}, {});
  ASSERT_EQ(r.exit_code, 0) << r;
  // The dates run from `h` to `later`, both turned into ISO form with the century added.
  EXPECT_EQ(r.out, tree.path("MSGHDR.BBS") +
                       ": HudsonHeaderRecord, 4 records, 2 in use, 1 passed over (board outside "
                       "1-200), 1 passed over (deleted), dates 1993-06-15 to 1994-01-02\n");
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (unsigned char b : bytes) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 0xF];
  return hex;
}

// Each directory with the Linux folder it leads to here; a folder whose
// name is no UTF-8 (code page 437, as copied from the old board) is read as
// code page 437 in JSON, its bytes kept beside it.
TEST(QlxdumpSources, ConfigShowsWhereEachDirectoryLeads) {
  struct Case {
    const char* menu_path;  // in CONFIG.QLX
    const char* dos;        // as JSON shows it
    const char* folder;     // below QLX, as on disk
    const char* shown;      // below QLX, in the JSON
    bool transcoded;
  };
  const Case cases[] = {
      {"C:\\MENUS\\", "C:\\MENUS\\", "MENUS", "MENUS", false},
      {"C:\\M\x9aSIK\\", "C:\\M\u00DCSIK\\", "M\x9aSIK", "M\u00DCSIK", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    harness::Installation inst;
    inst.tree.MakeDir(std::string("QLX/") + c.folder);
    inst.config.menu_path = c.menu_path;
    inst.WriteConfig();
    harness::RunOptions options;
    options.env = {{"QLX_DRIVE_C", inst.tree.path("QLX")}};
    harness::RunResult r = harness::Run("qlxdump", {"--json", inst.system_dir() + "/CONFIG.QLX"}, options);
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<Json> items;
    ASSERT_NO_THROW(items = JsonLines(r.out)) << r;
    ASSERT_EQ(items.size(), 1u);
    const Json& menus = items[0]["MenuPath"];
    EXPECT_EQ(menus["dos"], c.dos);
    EXPECT_EQ(menus["linux"], inst.tree.path(std::string("QLX/") + c.shown));
    EXPECT_EQ(menus["exists"], true);
    EXPECT_EQ(menus.contains("linux_bytes"), c.transcoded) << menus;
    if (c.transcoded) {
      EXPECT_EQ(menus["linux_bytes"], Hex(inst.tree.path(std::string("QLX/") + c.folder)));
    }
    EXPECT_EQ(items[0]["UserBasePath"]["linux"], inst.tree.path("QLX/USERS"));
    EXPECT_EQ(items[0]["UserBasePath"]["writable"], true);
    EXPECT_FALSE(items[0]["UserBasePath"].contains("linux_bytes"));

    // The same from standard input, named by --type.
    options.stdin_text = inst.tree.Read("QLX/CONFIG.QLX");
    harness::RunResult piped = harness::Run("qlxdump", {"--json", "--type", "config", "-"}, options);
    ASSERT_EQ(piped.exit_code, 0) << piped;
    std::vector<Json> piped_items = JsonLines(piped.out);
    ASSERT_EQ(piped_items.size(), 1u);
    EXPECT_EQ(piped_items[0]["MenuPath"], menus);
  }
}

// Dumps get shared: every password of both sides' user bases is masked
// unless --show-passwords asks for it; an empty one says nothing and stays.
TEST(QlxdumpSources, PasswordsAreMaskedUnlessAskedFor) {
  qlx::UserRecord quilex = qlx::ZeroRecord<qlx::UserRecord>();
  quilex.Password.set("S3CRET");
  qlx::UserRecord quilex_none = qlx::ZeroRecord<qlx::UserRecord>();
  qlx::RbbsUserRecord rbbs = qlx::ZeroRecord<qlx::RbbsUserRecord>();
  SetChars(rbbs.Name, "JANE DOE");
  SetChars(rbbs.Password, "S3CRET");
  qlx::RbbsUserRecord rbbs_none = rbbs;
  SetChars(rbbs_none.Password, "");
  qlx::SpitfireUserRecord sf = qlx::ZeroRecord<qlx::SpitfireUserRecord>();
  sf.Password.set("S3CRET");
  qlx::SpitfireUserRecord sf_none = qlx::ZeroRecord<qlx::SpitfireUserRecord>();
  struct Case {
    const char* name;
    harness::Bytes bytes;
    std::string shown;  // with --show-passwords
    std::string empty;  // the second record's, either way
  };
  const Case cases[] = {
      {"USERS.BBS", BytesOf(std::vector{quilex, quilex_none}), "S3CRET", ""},
      {"USERS", BytesOf(std::vector{rbbs, rbbs_none}), "S3CRET" + std::string(9, ' '), std::string(15, ' ')},
      {"SFUSERS.DAT", BytesOf(std::vector{sf, sf_none}), "S3CRET", ""},
  };
  harness::TempTree tree;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Write(c.name, c.bytes);
    for (bool show : {false, true}) {
      std::vector<std::string> args = {tree.path(c.name)};
      if (show) args.push_back("--show-passwords");
      harness::RunResult text = harness::Run("qlxdump", args, {});
      args.push_back("--json");
      harness::RunResult json = harness::Run("qlxdump", args, {});
      ASSERT_EQ(json.exit_code, 0) << json;
      std::vector<Json> records = JsonLines(json.out);
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(records[0]["Password"], show ? c.shown : "********");
      EXPECT_EQ(records[1]["Password"], c.empty);
      EXPECT_EQ(text.out.find("S3CRET") != std::string::npos, show) << text;
      EXPECT_EQ(json.out.find("S3CRET") != std::string::npos, show) << json;
    }
  }
}

// JSON is UTF-8 whatever the bytes: record texts are code page 437, and a
// Linux name that is no UTF-8 (an old board's folder copied byte for byte)
// is read as code page 437, its bytes kept beside it in hex. Every line
// must pass a strict parser.
TEST(QlxdumpSources, JsonIsUtf8WhateverTheNamesAndTextsHold) {
  harness::TempTree tree;
  qlx::UserRecord user = qlx::ZeroRecord<qlx::UserRecord>();
  user.UserName.set("M\x9aLLER \"\\\x01\r");
  const std::string cp437_folder = "M\x9aSIK";  // 0x9A is \u00DC in code page 437
  const std::string utf8_folder = "M\u00DCSIK";
  tree.Write(cp437_folder + "/USERS.BBS", BytesOf(std::vector{user}));
  tree.Write(utf8_folder + "/USERS.BBS", BytesOf(std::vector{user}));
  const std::string cp437_users = tree.path(cp437_folder + "/USERS.BBS");
  const std::string utf8_users = tree.path(utf8_folder + "/USERS.BBS");

  struct Case {
    std::vector<std::string> args;
    const char* key;
    Json value;
    bool transcoded;  // the name was no UTF-8: its bytes are kept
  };
  const Case cases[] = {
      {{cp437_users}, "UserName", "M\u00DCLLER \"\\\u263A\r", true},
      {{cp437_users}, "file", utf8_users, true},
      {{"--summary", cp437_users}, "file", utf8_users, true},
      {{tree.path(cp437_folder)}, "file", utf8_users, true},
      {{utf8_users}, "file", utf8_users, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    SCOPED_TRACE(testing::PrintToString(args));
    harness::RunResult r = harness::Run("qlxdump", args, {});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::vector<Json> lines;
    ASSERT_NO_THROW(lines = JsonLines(r.out)) << r;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0][c.key], c.value) << lines[0];
    if (c.transcoded) {
      EXPECT_EQ(lines[0]["file_bytes"], Hex(cp437_users)) << lines[0];
    } else {
      EXPECT_FALSE(lines[0].contains("file_bytes")) << lines[0];
    }
  }
}

// Anything but a regular file is refused at once, named, with exit code 2:
// a FIFO would hold the open (or the read) for ever, a link to /dev/zero
// never ends. Also where it is the file beside a base's headers, or in a
// folder; the other files are still shown.
TEST(QlxdumpSources, WhatIsNoRegularFileIsRefusedAtOnce) {
  harness::TempTree tree;
  auto fifo = [&](const std::string& relative) {
    tree.MakeDir(std::filesystem::path(relative).parent_path().string());
    ASSERT_EQ(mkfifo(tree.path(relative).c_str(), 0600), 0) << relative;
  };
  auto zero = [&](const std::string& relative) {
    tree.MakeDir(std::filesystem::path(relative).parent_path().string());
    ASSERT_EQ(symlink("/dev/zero", tree.path(relative).c_str()), 0) << relative;
  };
  qlx::MessageHeaderRecord header = qlx::ZeroRecord<qlx::MessageHeaderRecord>();
  header.TextLength = 1;
  qlx::HudsonHeaderRecord hudson = qlx::ZeroRecord<qlx::HudsonHeaderRecord>();
  hudson.BoardNumber = 1;
  qlx::MenuRecord menu = qlx::ZeroRecord<qlx::MenuRecord>();
  tree.Write("ok/MAIN.MNU", BytesOf(std::vector{menu}));
  fifo("fifo/USERS.BBS");
  zero("zero/FILES.QLX");
  fifo("typed/anything");
  tree.Write("area/MSGH001.BBS", BytesOf(std::vector{header}));
  fifo("area/MSGT001.BBS");
  tree.Write("hudson/MSGHDR.BBS", BytesOf(std::vector{hudson}));
  zero("hudson/MSGTXT.BBS");
  fifo("folder/MSGHDR.BBS");
  zero("folder/USERS.BBS");
  tree.Write("folder/MAIN.MNU", BytesOf(std::vector{menu}));
  fifo("folder/NOTES.TXT");  // of no known kind: passed over

  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> refused;  // each named on standard error
    const char* what;
  };
  const Case cases[] = {
      {{tree.path("fifo/USERS.BBS")}, {tree.path("fifo/USERS.BBS")}, "is a FIFO"},
      {{tree.path("zero/FILES.QLX")}, {tree.path("zero/FILES.QLX")}, "is a character device"},
      {{"--type", "users", tree.path("typed/anything")}, {tree.path("typed/anything")}, "is a FIFO"},
      {{tree.path("area/MSGH001.BBS")}, {tree.path("area/MSGT001.BBS")}, "is a FIFO"},
      {{tree.path("area/MSGT001.BBS")}, {tree.path("area/MSGT001.BBS")}, "is a FIFO"},
      {{tree.path("hudson/MSGHDR.BBS")}, {tree.path("hudson/MSGTXT.BBS")}, "is a character device"},
      {{tree.path("folder")},
       {tree.path("folder/MSGHDR.BBS"), tree.path("folder/USERS.BBS")},
       "not a regular file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(tree.path("ok/MAIN.MNU"));
    SCOPED_TRACE(testing::PrintToString(args));
    harness::RunOptions options;
    options.timeout_seconds = 10;
    harness::RunResult r = harness::Run("qlxdump", args, options);
    ASSERT_FALSE(r.timed_out) << r;
    EXPECT_EQ(r.exit_code, 2) << r;
    for (const std::string& path : c.refused)
      EXPECT_NE(r.err.find("qlxdump: " + path + ": "), std::string::npos) << path << "\n" << r;
    EXPECT_NE(r.err.find(c.what), std::string::npos) << r;
    EXPECT_EQ(r.err.find("NOTES.TXT"), std::string::npos) << r;
    EXPECT_NE(r.out.find("== " + tree.path("ok/MAIN.MNU")), std::string::npos) << r;
  }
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
