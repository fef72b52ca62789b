// WENTIKO run end to end: standard menus in a folder of the tree, Quilex
// menus read back from the configured menu folder.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "menus/menu.h"
#include "tests/harness/harness.h"

namespace {

using harness::Bytes;
using harness::kBullet;

// A standard record has its display text at 7 (a length byte and 75 characters), the hot key at
// 83, the item data at 84 (a length byte and 80 characters) and the colours at 165 and 166.
constexpr size_t kStandardSize = 167;
// In a Quilex record the display text has room for 90 characters, which moves the hot key to 98
// and the item data to 99. The colours follow at 190 and 191, and seven reserved bytes end the
// record.
constexpr size_t kQuilexSize = 199;

// The source fields of one record, with defaults that make a plain item. The flags must be exactly
// four bytes, since a shorter string would leave noise in the record's flag field.
struct StandardItem {
  uint8_t item_type = 1;
  uint16_t security = 10;
  std::string flags = std::string(4, '\0');
  std::string display_text = "Item";
  char hot_key = 'I';
  std::string item_data = "DATA";
  uint8_t foreground = 7;
  uint8_t background = 0;
};

// One standard record; the bytes behind its texts hold noise, as a menu
// editor's leftovers would.
Bytes StandardRecord(const StandardItem& item) {
  // Starting from the full size fixes the record's length, as the writers below fill in fields
  // within it. The longest texts used here, 75 and 80 characters, fill bytes 8 to 82 and 85 to 164
  // exactly.
  Bytes r(kStandardSize, '\xEE');
  harness::PutU8(r, 0, item.item_type);
  harness::PutU16(r, 1, item.security);
  harness::PutChars(r, 3, item.flags);
  harness::PutText(r, 7, item.display_text);
  harness::PutU8(r, 83, static_cast<uint8_t>(item.hot_key));
  harness::PutText(r, 84, item.item_data);
  harness::PutU8(r, 165, item.foreground);
  harness::PutU8(r, 166, item.background);
  return r;
}

// The header has the same layout as an item and is simply the first record, so a caller passes it
// first.
Bytes StandardMenu(const std::vector<StandardItem>& items) {
  Bytes menu;
  for (const StandardItem& item : items) menu += StandardRecord(item);
  return menu;
}

// A menu of a header and `items` plain items.
Bytes PlainMenu(int items) { return StandardMenu(std::vector<StandardItem>(1 + items)); }

// The blank line belongs to the banner. The tests compare the whole of stdout, so each expected
// output starts with this.
std::string Banner() { return std::string(kBullet) + "Standard .MNU to Quilex .MNU Converter V1.00\n\n"; }
std::string Line(const std::string& text) { return std::string(kBullet) + text + "\n"; }
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Taken from the converter's own header, so the tests follow the text that it writes.
const std::string kSignature(qlx::kSignatureText);
// What the display codes turn into: '@' becomes kCodeZ, '`' becomes kCodeY and '~' becomes kCodeO.
// Each code grows from one byte to two, which is why a text of 75 characters can outgrow the 90 of
// the new field.
const std::string kCodeZ =
                      "\x0B"
                      "Z",
                  kCodeY =
                      "\x0B"
                      "Y",
                  kCodeO =
                      "\x0B"
                      "O";

TEST(Wentiko, ConvertsEveryFieldOfEveryRecord) {
  struct Case {
    const char* name;
    StandardItem source;
    std::string display_text;  // expected
    char hot_key;
    uint8_t foreground, background;
  };
  // The foreground keeps its low four bits and the background its low three, so 0x1E becomes 0x0E
  // and 0x09 becomes 0x01. The hot key 'm' is expected as a capital.
  StandardItem header{3, 0xFFFF, "\x01\x02\x04\x08", "Main @Menu", 'm', "OLD HEADER DATA", 0x1E, 0x09};
  // 75 at signs would give 150 bytes, and the cut at 90 leaves 45 whole codes. 60 letters and 15
  // tildes give 60 + 30 = 90 and just fit. The hot key 0x84 stays as it is because only ASCII
  // letters are raised here, and the last case shows that the same three characters in the item
  // data are left alone.
  const Case cases[] = {
      {"header: codes, signature instead of its data", header, "Main " + kCodeZ + "Menu", 'M', 0x0E, 0x01},
      {"plain text byte for byte, colours masked",
       {7, 1234, std::string("\x80\xFF\x00\x10", 4), "Read (new) Mail!", 'q', "MAIL /A", 0x1F, 0x0C},
       "Read (new) Mail!",
       'Q',
       0x0F,
       0x04},
      {"the three codes in their places",
       {0, 0, std::string(4, '\0'), "@A`~", '1', "", 0xF0, 0xFF},
       kCodeZ + "A" + kCodeY + kCodeO,
       '1',
       0x00,
       0x07},
      {"75 at signs cut to 90 bytes",
       {255, 65535, "\xFF\xFF\xFF\xFF", std::string(75, '@'), '\x84', std::string(80, 'd'), 15, 7},
       Repeat(kCodeZ, 45),
       '\x84',
       15,
       7},
      {"exactly 90 after the codes",
       {2, 2, std::string(4, '\0'), std::string(60, 'x') + std::string(15, '~'), 'z', "x", 0, 0},
       std::string(60, 'x') + Repeat(kCodeO, 15),
       'Z',
       0,
       0},
      {"codes only in the display text",
       {2, 2, std::string(4, '\0'), "`~", '@', "@`~ stays", 0, 0},
       kCodeY + kCodeO,
       '@',
       0,
       0},
  };
  // All cases go into one menu, so their order matters: the header case must stay first, because
  // the first record is the one that gets the signature.
  std::vector<StandardItem> sources;
  for (const Case& c : cases) sources.push_back(c.source);

  harness::Installation qlx;
  qlx.tree.Write("OLD/MAIN.MNU", StandardMenu(sources));
  harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, Banner() + Line("Processing... MAIN.MNU") + Line("Finished Conversion"));

  std::vector<Bytes> records = harness::Records(qlx.tree.Read("QLX/MENUS/MAIN.MNU"), kQuilexSize);
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t k = 0; k < records.size(); ++k) {
    const Case& c = cases[k];
    const Bytes& r = records[k];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(harness::U8(r, 0), c.source.item_type);
    EXPECT_EQ(harness::U16(r, 1), c.source.security);
    EXPECT_EQ(r.substr(3, 4), c.source.flags);
    EXPECT_EQ(harness::CountedText(r, 7), c.display_text);
    EXPECT_EQ(r[98], c.hot_key);
    // The first record's own data is dropped for the signature; the other records carry theirs
    // over unchanged.
    EXPECT_EQ(harness::CountedText(r, 99), k == 0 ? kSignature : c.source.item_data);
    EXPECT_EQ(harness::U8(r, 190), c.foreground);
    EXPECT_EQ(harness::U8(r, 191), c.background);
    EXPECT_EQ(r.substr(192, 7), std::string(7, '\0')) << "reserved bytes";
  }
}

TEST(Wentiko, DamagedTextLengthsAreReadAsTheFieldsWidth) {
  // A length byte beyond the field would otherwise reach into the fields
  // behind it.
  Bytes item = StandardRecord({});
  // A length of 255 must count as 75 here and as 80 in the item data. The bytes behind the display
  // text are the hot key 'k' and the next length, so an overlong read would show up in the text
  // compared below.
  harness::PutU8(item, 7, 0xFF);
  harness::PutChars(item, 8, std::string(75, 'a'));
  harness::PutU8(item, 83, 'k');
  harness::PutU8(item, 84, 0xFF);
  harness::PutChars(item, 85, std::string(80, 'b'));
  harness::Installation qlx;
  // The damaged record comes second, since the item data of a header is replaced and would prove
  // nothing.
  qlx.tree.Write("OLD/MAIN.MNU", PlainMenu(0) + item);
  harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<Bytes> records = harness::Records(qlx.tree.Read("QLX/MENUS/MAIN.MNU"), kQuilexSize);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(harness::CountedText(records[1], 7), std::string(75, 'a'));
  EXPECT_EQ(records[1][98], 'K');
  EXPECT_EQ(harness::CountedText(records[1], 99), std::string(80, 'b'));
}

TEST(Wentiko, ConvertsEveryMenuOfTheFolderInNameOrder) {
  harness::Installation qlx;
  qlx.tree.Write("OLD/MAIN.MNU", PlainMenu(3));
  qlx.tree.Write("OLD/FILES.MNU", PlainMenu(1));
  qlx.tree.Write("OLD/.HIDDEN.MNU", PlainMenu(2));
  qlx.tree.Write("OLD/READONLY.MNU", PlainMenu(0));
  qlx.tree.SetReadOnly("OLD/READONLY.MNU");
  qlx.tree.Write("OLD/sysop.mnu", PlainMenu(4));
  qlx.tree.Write("OLD/NOTES.TXT", "not a menu");
  // A directory whose name ends in .MNU must not be taken for a menu, and it appears in neither
  // the output nor the target folder.
  qlx.tree.MakeDir("OLD/SUB.MNU");
  // At 5000 bytes the old file is longer than the new one, which has 4 * 199 = 796, so the size
  // check below fails if the old end is left in place.
  qlx.tree.Write("QLX/MENUS/MAIN.MNU", Bytes(5000, 'o'));  // an old Quilex menu, replaced
  auto sources = qlx.tree.Snapshot("OLD");

  // The folder is given with a trailing backslash here and without one in most other tests; both
  // forms must work.
  harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD") + "\\"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The order is by byte value, with '.' before the capitals and the capitals before small
  // letters, so sysop.mnu comes last. It also shows that the extension matches in either letter
  // case.
  EXPECT_EQ(run.out, Banner() + Line("Processing... .HIDDEN.MNU") + Line("Processing... FILES.MNU") +
                         Line("Processing... MAIN.MNU") + Line("Processing... READONLY.MNU") +
                         Line("Processing... sysop.mnu") + Line("Finished Conversion"));
  EXPECT_EQ(qlx.tree.List("QLX/MENUS"),
            (std::vector<std::string>{".HIDDEN.MNU", "FILES.MNU", "MAIN.MNU", "READONLY.MNU", "sysop.mnu"}));
  // Record counts include the header, so a menu made by PlainMenu(3) has 4.
  const std::pair<const char*, uint64_t> sizes[] = {
      {".HIDDEN.MNU", 3}, {"FILES.MNU", 2}, {"MAIN.MNU", 4}, {"READONLY.MNU", 1}, {"sysop.mnu", 5}};
  for (const auto& [name, records] : sizes) {
    SCOPED_TRACE(name);
    Bytes menu = qlx.tree.Read(std::string("QLX/MENUS/") + name);
    ASSERT_EQ(menu.size(), records * kQuilexSize);
    // Offset 99 of the file lies in its first record, the header.
    EXPECT_EQ(harness::CountedText(menu, 99), kSignature);
  }
  EXPECT_EQ(qlx.tree.Snapshot("OLD"), sources);
}

TEST(Wentiko, FolderWithoutMenusConvertsNothing) {
  struct Case {
    const char* name;
    std::string folder;  // relative to the tree
  };
  // A missing folder is treated like one without menus: the run ends normally with exit code 0 and
  // names no file.
  const Case cases[] = {{"missing folder", "NOPE"}, {"folder without menus", "OLD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Installation qlx;
    qlx.tree.Write("OLD/MENU.TXT", "not a menu");
    qlx.tree.MakeDir("OLD/SUB.MNU");
    harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path(c.folder)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, Banner() + Line("Finished Conversion"));
    EXPECT_TRUE(qlx.tree.List("QLX/MENUS").empty());
  }
}

TEST(Wentiko, WrongArgumentCountShowsTheUsage) {
  // OLD exists below the working directory and holds a menu, so in the last two cases it is the
  // count of arguments that stops the run. "-N2" counts as an argument like any other.
  const std::vector<std::string> cases[] = {{}, {"OLD", "NEW"}, {"OLD", "-N2"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    harness::Installation qlx;
    qlx.tree.Write("OLD/MAIN.MNU", PlainMenu(1));
    harness::RunResult run = qlx.Run("wentiko", args);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out,
              Banner() + Line("Incorrect Command Line Format") + Line("Format : WENTIKO <OLDMNUPATH>"));
    EXPECT_TRUE(qlx.tree.List("QLX/MENUS").empty());
  }
}

TEST(Wentiko, MissingMenuFolderIsRefused) {
  harness::Installation qlx(/*make_dirs=*/false);
  qlx.tree.Write("OLD/MAIN.MNU", PlainMenu(1));
  harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
  EXPECT_EQ(run.exit_code, 1);
  // The path is shown as the configuration has it, with its trailing backslash.
  EXPECT_EQ(run.out, Banner() + Line("Menu Path Not Found : " + qlx.config.menu_path));
  // The converter must refuse the run without making the folder itself.
  EXPECT_FALSE(qlx.tree.Exists("QLX/MENUS"));
}

TEST(Wentiko, MenuFolderAsSourceIsRefusedInAnySpelling) {
  struct Case {
    const char* name;
    std::string arg;  // "<root>" stands for the tree's root
    std::string cwd;  // relative to the tree
  };
  // Every spelling leads to the same directory, so comparing the argument with the configured text
  // would miss most of them.
  const Case cases[] = {
      {"as configured", "<root>/QLX/MENUS\\", ""},
      {"other letter case, no separator", "<root>/qlx/menus", ""},
      {"forward slashes", "<root>/QLX//MENUS/", ""},
      {"relative", "QLX\\MENUS", ""},
      {"current directory", ".", "QLX/MENUS"},
      {"through a link", "<root>/LINK", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Installation qlx;
    ASSERT_EQ(symlink(qlx.tree.path("QLX/MENUS").c_str(), qlx.tree.path("LINK").c_str()), 0);
    qlx.tree.Write("QLX/MENUS/MAIN.MNU", PlainMenu(2));
    // An empty menu ends a conversion with exit code 100, so the expected code 1 also shows that
    // the folder was refused before any menu was read.
    qlx.tree.Write("QLX/MENUS/EMPTY.MNU", "");
    auto before = qlx.tree.Snapshot("QLX/MENUS");
    std::string arg = c.arg;
    // The root is known once the installation exists, so the placeholder is replaced here; 6 is
    // its length.
    if (arg.rfind("<root>", 0) == 0) arg.replace(0, 6, qlx.tree.root());
    // Installation::Run would set the working directory to the root, so this test calls
    // harness::Run with a directory of its own. It must then write the configuration itself and
    // compare the snapshots by hand, as both are otherwise done by Installation::Run.
    qlx.WriteConfig();
    harness::RunOptions options = qlx.Options();
    options.cwd = qlx.tree.path(c.cwd);
    harness::RunResult run = harness::Run("wentiko", {arg}, options);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    // The message adds a backslash unless the argument already ends in one, and a forward slash
    // does not count: "." is shown as ".\" and "MENUS/" as "MENUS/\".
    std::string shown = arg.back() == '\\' ? arg : arg + "\\";
    EXPECT_EQ(run.out, Banner() + Line("Old Menu Path Is The Menu Path : " + shown));
    EXPECT_EQ(qlx.tree.Snapshot("QLX/MENUS"), before);
  }
}

TEST(Wentiko, BadMenuEndsTheRunWithReadError) {
  struct Case {
    const char* name;
    Bytes bad;
    uint64_t written;  // bytes of the bad menu's Quilex menu
  };
  // An empty menu leaves an empty target file, as there is no header to convert. The second menu
  // has two whole records and 100 bytes of a third, and the two whole ones, 398 bytes, are written
  // before the read fails.
  const Case cases[] = {
      {"empty menu", "", 0},
      {"partial last record", PlainMenu(1) + Bytes(100, 'p'), 2 * kQuilexSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Installation qlx;
    qlx.tree.Write("OLD/A.MNU", PlainMenu(1));
    qlx.tree.Write("OLD/B.MNU", c.bad);
    qlx.tree.Write("OLD/C.MNU", PlainMenu(1));
    harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
    EXPECT_EQ(run.exit_code, 100);
    // There is no "Finished Conversion" line, because the error ends the run at once. A.MNU stays
    // converted and C.MNU is not reached.
    EXPECT_EQ(run.out, Banner() + Line("Processing... A.MNU") + Line("Processing... B.MNU"));
    EXPECT_NE(run.err.find("Runtime error 100 at "), std::string::npos) << run.err;
    EXPECT_EQ(qlx.tree.Size("QLX/MENUS/A.MNU"), 2 * kQuilexSize);
    EXPECT_EQ(qlx.tree.Size("QLX/MENUS/B.MNU"), c.written);
    EXPECT_FALSE(qlx.tree.Exists("QLX/MENUS/C.MNU"));
  }
}

// A Linux folder may hold names that no DOS folder can: they are not part
// of the folder's DOS view, so no such name reaches the menu folder's path.
TEST(Wentiko, NamesNoDosFolderHoldsAreNotMenus) {
  struct Case {
    const char* name;
    std::string source;         // the entry in OLD (under A/B, so that ..\.. stays in the tree)
    std::string reachable;      // what the name reaches from OLD, made so that a read succeeds
    std::string would_be_made;  // where the menu would have gone
  };
  // On Linux a backslash is an ordinary character, so each source is one file in OLD with that
  // literal name. Read as a DOS path, the first would lead from A/B/OLD to A/EVIL.MNU and from
  // QLX/MENUS to EVIL.MNU in the root.
  const Case cases[] = {
      {"two folders up", "..\\..\\EVIL.MNU", "A/EVIL.MNU", "EVIL.MNU"},
      {"into a sub-folder", "SUB\\EVIL.MNU", "A/B/OLD/SUB/EVIL.MNU", "QLX/MENUS/SUB/EVIL.MNU"},
      {"with a colon", "C:EVIL.MNU", "", "QLX/MENUS/C:EVIL.MNU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    harness::Installation qlx;
    // With this folder in place a write to SUB\EVIL.MNU could succeed, so its absence afterwards
    // means that the name was skipped and not that the write failed. It is also why SUB appears in
    // the final listing.
    qlx.tree.MakeDir("QLX/MENUS/SUB");
    qlx.tree.Write("A/B/OLD/" + c.source, PlainMenu(1));
    if (!c.reachable.empty()) qlx.tree.Write(c.reachable, PlainMenu(1));
    qlx.tree.Write("A/B/OLD/GOOD.MNU", PlainMenu(1));
    harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("A/B/OLD")});
    EXPECT_EQ(run.exit_code, 0) << run;
    EXPECT_EQ(run.out, Banner() + Line("Processing... GOOD.MNU") + Line("Finished Conversion"));
    EXPECT_FALSE(qlx.tree.Exists(c.would_be_made));
    EXPECT_EQ(qlx.tree.List("QLX/MENUS"), (std::vector<std::string>{"GOOD.MNU", "SUB"}));
  }
}

// A link that leads nowhere is no menu, and no menu is made where it points.
TEST(Wentiko, LinksThatLeadNowhereAreNoFiles) {
  harness::Installation qlx;
  qlx.tree.Write("OLD/GOOD.MNU", PlainMenu(1));
  ASSERT_EQ(symlink(qlx.tree.path("GONE/LOST.MNU").c_str(), qlx.tree.path("OLD/LOST.MNU").c_str()), 0);
  // A link to itself, which no lookup can resolve, beside the first link, whose target is missing.
  ASSERT_EQ(symlink("LOOP.MNU", qlx.tree.path("OLD/LOOP.MNU").c_str()), 0);
  harness::RunResult run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
  EXPECT_EQ(run.exit_code, 0) << run;
  EXPECT_EQ(run.out, Banner() + Line("Processing... GOOD.MNU") + Line("Finished Conversion"));

  // The menu folder's GOOD.MNU is a link to a file not yet there.
  std::remove(qlx.tree.path("QLX/MENUS/GOOD.MNU").c_str());
  // symlink refuses a name that exists, so the GOOD.MNU made by the first run had to be removed
  // before this.
  ASSERT_EQ(symlink(qlx.tree.path("ELSEWHERE.MNU").c_str(), qlx.tree.path("QLX/MENUS/GOOD.MNU").c_str()), 0);
  run = qlx.Run("wentiko", {qlx.tree.path("OLD")});
  // Creating the target must fail with error 5 instead of following the link and making the file
  // it points to.
  EXPECT_EQ(run.exit_code, 5) << run;
  EXPECT_EQ(run.err.rfind("Runtime error 5 at create ", 0), 0u) << run.err;
  EXPECT_FALSE(qlx.tree.Exists("ELSEWHERE.MNU"));
}

}  // namespace
