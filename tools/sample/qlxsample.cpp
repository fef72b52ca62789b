// qlxsample <folder>: writes a small, self-consistent sample installation
// of every source format the converters read, and a Quilex system folder
// with its CONFIG.QLX, into an empty (or new) folder. The content is
// invented and the same on every run, so the demo and its test can count
// on it.
//
// Every path inside the sample is a DOS path on drive C: (C:\RA\FILES\UTILS,
// C:\QLX\MSGS\ ...). Map the drive to the folder and point QLX at the
// system folder:   QLX_DRIVE_C=<folder> QLX='C:\QLX'
//
// Each source also holds a few records that a converter has to pass over
// (bad RBBS names, deleted Hudson messages, board 0, comment lines in
// FILES.BBS, listed files that are gone ...), as real boards do.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "common/config.h"
#include "common/record.h"
#include "filebases/remote_access.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/remote_access.h"
#include "platform/upcase.h"
#include "tools/options/command_line.h"
#include "users/userbase.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// The sources are written through the layouts the converters read them
// with; only CONFIG.QLX, of which the suite knows single fields, is built
// field by field at its offsets.

class ConfigRecord {
 public:
  // The record has its full size from the start and is all zeros, so a field that is not set reads
  // as zero or as an empty counted text.
  explicit ConfigRecord(size_t size) : bytes_(size, '\0') {}
  // at() throws for an offset outside the record, so a wrong offset ends the run instead of
  // spoiling memory.
  void U8(size_t at, uint8_t v) { bytes_.at(at) = static_cast<char>(v); }
  // Low byte first, as DOS programs on the 8086 store a word: 60 becomes 3C 00.
  void U16(size_t at, uint16_t v) {
    U8(at, static_cast<uint8_t>(v & 0xFF));
    U8(at + 1, static_cast<uint8_t>(v >> 8));
  }
  // Counted text of at most `max` characters, zeros behind it.
  void Text(size_t at, size_t max, std::string_view s) {
    // The count has to fit the one byte written below, so `max` may be 255 at most. "1.00" is
    // stored as 04 31 2E 30 30.
    if (s.size() > max) s = s.substr(0, max);
    U8(at, static_cast<uint8_t>(s.size()));
    // Replaces as many bytes as it puts in, so the record keeps its size as long as the text ends
    // inside it.
    bytes_.replace(at + 1, s.size(), s);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The folder of the sample. main sets it before the first writer runs; the writers take paths
// relative to it, with forward slashes.
fs::path g_root;

// Sets a file's time stamp to noon (UTC) of the date, so its local date is
// the same in every time zone a board is likely to run in.
void SetDate(const std::string& relative, int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  // The date parts are put together as a UTC day and 12 hours are added: 2000, 1, 15 gives
  // 2000-01-15 12:00 UTC.
  sys_seconds when =
      sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{12};
  // The file must exist already, as last_write_time throws otherwise. The file clock may count
  // from another epoch than the system clock, so the time is converted first.
  fs::last_write_time(g_root / relative, file_clock::from_sys(when));
}

// Writes a whole file, making the folders on its way, and gives it the common date. A caller that
// wants another date calls SetDate after this, since a second write would stamp the file anew.
void WriteFile(const std::string& relative, const std::string& bytes) {
  fs::path p = g_root / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the check, because buffered bytes may reach the disk only now and a full disk
  // would show here. It also comes before the time stamp, which a late flush would overwrite.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + p.string());
  // The old board's files all date from its last day on the old software;
  // the listed files get their own dates afterwards.
  SetDate(relative, 2000, 1, 15);
}

// The file of the records, each copied out byte for byte.
template <class R>
void WriteRecords(const std::string& relative, const std::vector<R>& records) {
  // One string holds the whole file, and record i starts at i * sizeof(R): with the 187-byte
  // Hudson headers the third begins at byte 374. There is no header, count or separator, so a
  // reader finds a record by its position alone. An empty vector gives an empty file.
  std::string all(records.size() * sizeof(R), '\0');
  for (size_t i = 0; i < records.size(); ++i) qlx::ToBytes(records[i], all.data() + i * sizeof(R));
  WriteFile(relative, all);
}

// A character field of the RBBS layout: the text padded with blanks.
template <size_t N>
void Blanked(qlx::Bytes<N>& field, std::string_view s) {
  // The blanks go in first, so they also cover the zeros of a fresh record. The text has neither a
  // count nor an ending NUL, and what exceeds N characters is dropped.
  field.fill(' ');
  for (size_t i = 0; i < N && i < s.size(); ++i) field[i] = static_cast<unsigned char>(s[i]);
}

// The field and the array share N, so a flag group of the wrong length does not compile.
template <size_t N>
void Fill(qlx::Bytes<N>& field, const uint8_t (&bytes)[N]) {
  for (size_t i = 0; i < N; ++i) field[i] = bytes[i];
}

// DOS text: every line ends in CR LF.
std::string DosText(const std::vector<std::string>& lines) {
  // An empty string in the list becomes a blank line, and an empty list an empty text. No 0x1A is
  // added; a file that should end in one gets it from its caller.
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// A file of the given size with content that depends on its name.
std::string Content(std::string_view name, size_t size) {
  // The same name and size give the same bytes on every run and machine: the arithmetic is on 32
  // unsigned bits, where overflow wraps by definition. Letter case counts, so wxfcst.zip and
  // WXFCST.ZIP would differ.
  std::string s(size, '\0');
  // An FNV-1a hash of the name is the seed of the generator below.
  uint32_t x = 2166136261u;
  for (char c : name) x = (x ^ static_cast<unsigned char>(c)) * 16777619u;
  for (size_t i = 0; i < size; ++i) {
    // A linear congruential step. The top byte is the one used, as the low bits of such a
    // generator repeat after a short cycle: the lowest one merely alternates.
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 24);
  }
  return s;
}

// Only widens, never cuts: a longer text comes back whole and would push the columns behind it to
// the right. Where that could happen the caller has to cut first, as MasterLine does with the
// description.
std::string Padded(std::string_view s, size_t width) {
  std::string t(s);
  if (t.size() < width) t.resize(width, ' ');
  return t;
}

// ---------------------------------------------------------------------------
// The Quilex system folder.

void WriteConfig() {
  using namespace qlx::config_offset;
  // Sized by the suite's own record, so the file has exactly the length its readers expect. Fields
  // not set below stay zero.
  ConfigRecord c(sizeof(qlx::ConfigRecord));
  c.Text(kVersionText, kVersionTextMax, "1.00");
  c.Text(kMenuPath, kDirectoryMax, "C:\\QLX\\MENUS\\");
  c.Text(kMessagePath, kDirectoryMax, "C:\\QLX\\MSGS\\");
  c.Text(kFileBasePath, kDirectoryMax, "C:\\QLX\\FILES\\");
  c.Text(kUserBasePath, kDirectoryMax, "C:\\QLX\\USERS\\");
  c.U8(kSnowCheck, 0);  // off
  const uint8_t user_flags[4] = {0x01, 0x00, 0x80, 0x00};
  // Set byte by byte, since the flags are four separate bytes and not a number with a byte order.
  for (size_t i = 0; i < 4; ++i) c.U8(kDefaultUserFlags + i, user_flags[i]);
  c.U16(kDefaultExt30, 30);
  c.U16(kDefaultExt60, 60);
  const uint8_t ext105[5] = {1, 0, 5, 0, 10};
  for (size_t i = 0; i < 5; ++i) c.U8(kDefaultExt105 + i, ext105[i]);
  WriteFile("QLX/CONFIG.QLX", c.bytes());
  // Created here because no writer of this program puts a file into them; the sources all lie
  // outside QLX.
  for (const char* base : {"QLX/MENUS", "QLX/MSGS", "QLX/FILES", "QLX/USERS"})
    fs::create_directories(g_root / base);
}

// ---------------------------------------------------------------------------
// RBBS-PC: the user file, LIDX.DEF, DIR.CAT, MASTER.DIR and two download
// directories with a FILES.BBS each.

struct RbbsUser {
  // One row of the user table as readable text. WriteRbbsUsers spreads it over the fixed fields,
  // and the widths given here are those of the fields; the counters and the security level are
  // stored as binary numbers.
  const char* name;      // 31 characters, blank-padded
  const char* password;  // 15
  int16_t security;
  const char* city;      // 24
  const char* date;      // mm-dd-yy
  const char* time;      // hh:mm
  uint16_t counters[3];  // at 122, 124, 126
};

// Turns the table into fixed-length records, one for each row and in the same order. Text fields
// are filled with blanks and numbers are stored as binary, so the unused row ends up as blank text
// with zero numbers.
void WriteRbbsUsers() {
  // Ordinary callers stand between edge cases: names with a dot, an underscore, brackets, leading
  // blanks or an apostrophe, a name that fills all 31 characters, a negative security level, the
  // date 02-30-92 beside the real leap day 02-29-96, and the times 24:60 and blank. \x82 is an e
  // with acute accent in code page 437. A changed row can change what a converter makes of the
  // sample.
  const RbbsUser users[] = {
      {"SYSOP", "LANTERN", 10000, "Hollow Creek, OR", "11-28-95", "23:41", {1520, 310, 77}},
      {"ALMA TREVIN", "SPARROW", 50, "Dunmore Falls, PA", "03-15-92", "14:07", {212, 45, 3}},
      {"BORIS KALDEN", "GRANITE", 50, "Pine Hollow, WV", "07-04-94", "09:15", {98, 12, 0}},
      {"J.PARSEN", "DOTTED", 20, "Nowhere, NV", "01-01-93", "00:00", {1, 0, 0}},
      {"CARLA MIRTOS", "OBOE", 100, "Salt Flats, UT", "12-24-96", "18:30", {301, 88, 14}},
      {"USER2", "TWO", 10, "Testville, TX", "05-05-95", "05:05", {0, 0, 0}},
      {"  DENNIS ORLO", "CANOE", 20, "Lakeview, MN", "08-19-97", "20:02", {45, 7, 1}},
      {"EDNA_FOLWELL", "QUILT", 30, "Red Bank, NJ", "02-30-92", "11:11", {17, 2, 0}},
      {"MARA O'TULL", "HARBOR", 50, "Portside, ME", "06-01-95", "16:45", {76, 9, 2}},
      {"", "", 0, "", "", "", {0, 0, 0}},  // an unused, blanked record
      {"FRANK HOLLIS", "TRACTOR", -5, "Corn Hill, IA", "10-10-98", "24:60", {3, 0, 0}},
      {"GRETA VANDERLO", "TULIP", 50, "Hollow Creek, OR", "01-02-00", "08:30", {640, 120, 9}},
      {"HUGO BRANNIK", "COMPASS", 20, "Ferry Point, WA", "09-09-99", "  :  ", {23, 4, 0}},
      {"IRIS KEMPLE", "LILAC", 30, "Maple Grove, OH", "04-17-93", "07:58", {150, 40, 6}},
      {"RENE LAFOR\x82T", "BRIE", 20, "Quebec Rd, VT", "03-03-96", "13:13", {5, 1, 0}},
      {"JONAS WEBBER", "ANVIL", 40, "Iron Gate, AL", "11-11-97", "22:22", {88, 30, 2}},
      {"KATYA SORREL", "MOSS", 50, "Fern Valley, CA", "05-30-99", "19:05", {412, 97, 11}},
      {"LIAM OSTRANDE", "FIDDLE", 20, "Bow River, MT", "12-31-99", "23:59", {64, 8, 1}},
      {"[NIGHT OWL]", "HOOT", 20, "Dusk Town, AZ", "02-29-96", "03:33", {33, 3, 0}},
      {"MAXWELL PIERCEFIELD ANDERSONNES", "LONGNAME", 20, "Stretch, KS", "06-06-96", "06:06", {2, 0, 0}},
      {"NORA QUILLAN", "INKWELL", 30, "Paper Mill, NH", "08-08-98", "08:08", {120, 15, 4}},
      {"OTTO REINHALT", "CLOCKWORK", 50, "Gear Town, MI", "10-31-95", "21:00", {250, 60, 8}},
  };
  std::vector<qlx::RbbsUserRecord> records;
  for (const RbbsUser& u : users) {
    auto r = qlx::ZeroRecord<qlx::RbbsUserRecord>();
    Blanked(r.Name, u.name);
    Blanked(r.Password, u.password);
    r.SecurityLevel = u.security;
    // The gaps of the layout are filled with blanks too; they would otherwise keep the zeros of
    // ZeroRecord.
    Blanked(r.Unused48, "");
    Blanked(r.CityState, u.city);
    Blanked(r.Unused86, "");
    // Last call as mm-dd-yy and hh:mm.
    std::string date = Padded(u.date, 8), time = Padded(u.time, 5);
    // The padding above makes the fixed positions valid for the row with empty texts as well;
    // without it substr(3, 2) would throw there. "11-28-95" splits into 11, a dash, 28, a dash and
    // 95, and the empty date gives blanks throughout, separators included.
    Blanked(r.LastCallMonth, date.substr(0, 2));
    r.DateSeparator107 = static_cast<uint8_t>(date[2]);
    Blanked(r.LastCallDay, date.substr(3, 2));
    r.DateSeparator110 = static_cast<uint8_t>(date[5]);
    Blanked(r.LastCallYear, date.substr(6, 2));
    r.Unused113 = ' ';
    Blanked(r.LastCallHour, time.substr(0, 2));
    // Position 2 of hh:mm, so "23:41" gives the colon with 23 before it and 41 behind it.
    r.TimeSeparator116 = static_cast<uint8_t>(time[2]);
    Blanked(r.LastCallMinute, time.substr(3, 2));
    Blanked(r.Unused119, "");
    r.Counter122 = u.counters[0];
    r.Counter124 = u.counters[1];
    r.Counter126 = u.counters[2];
    records.push_back(r);
  }
  WriteRecords("RBBS/USERS", records);
}

void WriteRbbsFileAreas() {
  // The directories are written in the ways a sysop might type them: with and without a closing
  // backslash, in lower case, with trailing blanks, and with a blank line between. Only NEW and
  // CDROM get a folder, from WriteRbbsDownloads; the three under FILES are named here and not
  // created.
  WriteFile("RBBS/LIDX.DEF", DosText({
                                 "C:\\RBBS\\FILES\\UTIL",
                                 "c:\\rbbs\\files\\games\\",
                                 "",
                                 "C:\\RBBS\\FILES\\TEXT   ",
                                 "C:\\RBBS\\NEW",
                                 "C:\\RBBS\\CDROM\\",
                             }));
  // Each line holds a code, a category number and a description in quotes, and one description has
  // a comma inside its quotes. Numbers 10, 11 and 12 are the ones the lines of MASTER.DIR carry,
  // so both lists have to change together. The rest tries the limits: 0, 401, the text 12A, and
  // GAME with number 11 given twice under different descriptions.
  WriteFile("RBBS/DIR.CAT", DosText({
                                "\"UTIL\",\"10\",\"Utilities for DOS\"",
                                "\"GAME\",\"11\",\"Games\"",
                                "\"TEXT\",\"12\",\"Text Files, Guides and Docs\"",
                                "\"OLD\",\"0\",\"Retired Area\"",
                                "\"BIG\",\"401\",\"Beyond the Last Area\"",
                                "\"BAD\",\"12A\",\"Not a Number\"",
                                "\"GAME\",\"11\",\"Games and Puzzles\"",
                                "\"NEW\",\"20\",\"New Uploads\"",
                                "\"CDR\",\"21\",\"Shareware CD-ROM (offline)\"",
                                "\"SFD\",\"22\",\"Spitfire Downloads\"",
                            }));
}

// One MASTER.DIR line: name (12), size right-aligned (9), two blanks and
// mm-dd-yy (10), two blanks and the description (45), category (3).
std::string MasterLine(std::string_view name, long size, std::string_view date, std::string_view description,
                       std::string_view category) {
  // Fixed columns with no separator to search for: name at offset 0, size at 12, date at 23,
  // description at 33 and category at 76, 79 characters in all. The 48213 of ARCTOOLS.ZIP is
  // written as four blanks and five digits. A number of more than nine digits would move
  // everything behind it.
  char size_text[16];
  std::snprintf(size_text, sizeof size_text, "%9ld", size);
  // The description is cut to 43 characters before it is padded to 43, so that the category keeps
  // its place whatever the length of the text.
  return Padded(name, 12) + size_text + "  " + Padded(date, 8) + "  " +
         Padded(description.substr(0, std::min<size_t>(43, description.size())), 43) + std::string(category);
}

// Writes the list of files only; none of the files it names is created. The categories are
// right-aligned in three characters, " 10" for number 10, and the first line carries no date and a
// blank category.
void WriteMasterDir() {
  WriteFile(
      "RBBS/MASTER.DIR",
      DosText({
          MasterLine("\\FMS", 0, "", "Master file directory of the sample board", "   "),
          MasterLine("ARCTOOLS.ZIP", 48213, "04-12-93", "Archive tools for DOS 3.3 and up", " 10"),
          MasterLine("diskmap.zip", 22017, "09-30-94", "Shows a map of the clusters on a disk", " 10"),
          MasterLine("LINECNT.ZIP", 6120, "01-15-93", "Counts lines, words and bytes of text", " 10"),
          MasterLine("SPACETRD.ZIP", 151930, "06-21-92", "Space trading game with ANSI graphics", " 11"),
          MasterLine("MAZE3D.ZIP", 88412, "11-02-95", "First-person maze, needs a VGA card", " 11"),
          MasterLine("SOLITR.ZIP", 30155, "02-14-97", "Nine card games in one program", " 11"),
          MasterLine("MODEMFAQ.TXT", 41876, "07-07-96", "Frequently asked questions on modems", " 12"),
          MasterLine("ANSIGUID.TXT", 17240, "03-05-98", "A guide to ANSI screen codes", " 12"),
          MasterLine("HAYESCMD.TXT", 9981, "05-13-03", "Hayes command reference (year 03)", " 12"),
          MasterLine("ODDBALL.ZIP", 1024, "08-08-95", "Uploaded to a category the board lacks", "ABC"),
          MasterLine("BADSIZE.ZIP", 0, "02-30-94", "Size that is no number, a day that never was", " 10")
              .replace(12, 9, "  12 34  "),
      }));
}

// Builds two download folders, each with its own FILES.BBS. A row without a name on disk yields a
// line in the list and no file, which is how the sample gets entries whose files are gone.
void WriteRbbsDownloads() {
  // C:\RBBS\NEW: new uploads, converted by PAXTILE into one area.
  struct Entry {
    const char* on_disk;  // nullptr: listed but gone
    // May differ from the name on disk in letter case: wxfcst.zip is listed as WXFCST.ZIP and
    // CHKLIST.ZIP as chklist.zip. On Linux these are different names, so a plain open of the
    // listed one would fail.
    const char* listed;
    // Size and date count only for a row with a file on disk; the other rows leave them at zero.
    size_t size;
    int year;
    unsigned month, day;
    const char* description;
  };
  const Entry fresh[] = {
      {"SMALLED.ZIP", "SMALLED.ZIP", 61440, 1996, 5, 2, "Small full-screen text editor"},
      {"wxfcst.zip", "WXFCST.ZIP", 20734, 2001, 3, 17, "Weather forecast door for the board"},
      {"CHKLIST.ZIP", "chklist.zip", 9012, 2003, 11, 9, "To-do lists with due dates and alarms"},
      {nullptr, "LOSTFILE.ZIP", 0, 0, 0, 0, "Listed here, deleted from the disk"},
      {"BBSLIST.TXT", "BBSLIST.TXT", 4410, 1999, 12, 31, "Boards in the local calling area"},
  };
  // The list opens with a heading and a blank line, neither of which names a file.
  std::vector<std::string> lines = {"-- New uploads, checked by the sysop --", ""};
  for (const Entry& e : fresh) {
    // A DOS name has at most 12 characters, so a field of 13 leaves at least one blank before the
    // description, which starts in column 14.
    lines.push_back(Padded(e.listed, 13) + e.description);
    if (e.on_disk) {
      std::string path = std::string("RBBS/NEW/") + e.on_disk;
      WriteFile(path, Content(e.on_disk, e.size));
      // Has to follow WriteFile, which has just stamped the file with the common date.
      SetDate(path, e.year, e.month, e.day);
    }
  }
  lines.push_back("             Continuation lines start with blanks");
  WriteFile("RBBS/NEW/FILES.BBS", DosText(lines));

  // C:\RBBS\CDROM: a shareware CD-ROM that is not mounted: NEBROFT keeps
  // every listed file; the one present gives its real size and date.
  const Entry cd[] = {
      {nullptr, "GAMES001.ZIP", 0, 0, 0, 0, "Arcade games collection, disk 1"},
      {nullptr, "GAMES002.ZIP", 0, 0, 0, 0, "Arcade games collection, disk 2"},
      {nullptr, "fonts.zip", 0, 0, 0, 0, "Bitmap fonts for dot-matrix printers"},
      {"INDEX.TXT", "INDEX.TXT", 12800, 1997, 8, 1, "Index of the whole CD-ROM"},
      {nullptr, "DRIVERS.ZIP", 0, 0, 0, 0, "Sound and video card drivers"},
  };
  // The assignment drops the lines of the first list, so nothing of it gets into this one. \xC4 is
  // the horizontal line of code page 437.
  lines = {"\xC4\xC4\xC4\xC4\xC4 Shareware CD-ROM volume 3 \xC4\xC4\xC4\xC4\xC4"};
  for (const Entry& e : cd) {
    // Every row is listed, while only INDEX.TXT has a name on disk; it becomes a file of 12800
    // bytes dated 1997-08-01.
    lines.push_back(Padded(e.listed, 13) + e.description);
    if (e.on_disk) {
      std::string path = std::string("RBBS/CDROM/") + e.on_disk;
      WriteFile(path, Content(e.on_disk, e.size));
      SetDate(path, e.year, e.month, e.day);
    }
  }
  WriteFile("RBBS/CDROM/FILES.BBS", DosText(lines));
}

// ---------------------------------------------------------------------------
// Spitfire: SFUSERS.DAT, and an SFFILES.BBS whose files lie elsewhere.

struct SpitfireUser {
  // One row of the Spitfire table. Text and numbers go into the record as they stand here, without
  // the blank padding of the RBBS user file.
  const char* name;
  const char* location;
  const char* password;
  const char* phone;
  int16_t security;
  int32_t counters[4];  // at 116, 120, 124, 128
  uint16_t counter132;
  uint8_t setting270;
};

void WriteSpitfireUsers() {
  // The counters reach the edges of their types: -1, 65535 and 65536 in fields of 32 bits, so a
  // reader that keeps only 16 bits would see the last as 0. Names come in mixed and in lower case,
  // one phone number has trailing blanks and one an extension, and \x82 and \x94 are accented
  // letters of code page 437.
  const SpitfireUser users[] = {
      {"Sysop", "Birch Harbor, ME", "KESTREL", "207-555-0100", 10000, {880, 412, 90210, 1200}, 35, 1},
      {"Paula Wendt", "Millbrook, NY", "PARSNIP", "518-555-0142   ", 50, {120, 33, 4500, 300}, 12, 0},
      {"quentin rask", "Oak Lawn, IL", "ferret", "708-555-0190", 30, {45, 6, 1200, 80}, 2, 1},
      {"Ros\x82 Albery", "Cedar Bluff, VA", "HEATHER", "540-555-0111", 20, {-1, 65536, 0, 0}, 0, 0},
      {"Stefan M\x94ller", "Lake Ridge, WI", "ALPINE", "414-555-0123", 50, {65535, 70, 22000, 950}, 7, 1},
      {"Tamsin Greaves", "Dry Creek, NM", "CACTUS", "", 10, {3, 0, 0, 0}, 0, 0},
      {"Ulric Penhallow",
       "Stone Harbor, NJ",
       "LIGHTHOUSE",
       "609-555-0177 x221",
       40,
       {230, 51, 8800, 410},
       4,
       1},
      {"", "", "", "", 0, {0, 0, 0, 0}, 0, 0},  // a blank record: converted all the same
      {"Vera Lindqvist", "North Pole, AK", "AURORA", "907-555-0133", 30, {77, 9, 3000, 150}, 1, 0},
      {"Wade Hollister", "Big Sky, MT", "LASSO", "406-555-0164", 20, {18, 2, 640, 40}, 0, 1},
  };
  std::vector<qlx::SpitfireUserRecord> records;
  for (const SpitfireUser& u : users) {
    // Starts from zeros, so the parts of the layout that have no column in the table hold the same
    // bytes on every run.
    auto r = qlx::ZeroRecord<qlx::SpitfireUserRecord>();
    r.UserName.set(u.name);
    r.Location.set(u.location);
    r.Password.set(u.password);
    r.PhoneNumber.set(u.phone);
    r.Security = u.security;
    r.Counter116 = u.counters[0];
    r.Counter120 = u.counters[1];
    r.Counter124 = u.counters[2];
    r.Counter128 = u.counters[3];
    r.Counter132 = u.counter132;
    r.Setting270 = u.setting270;
    records.push_back(r);
  }
  WriteRecords("SF/SFUSERS.DAT", records);
}

// Writes a list in SF/LISTS whose files lie in another folder, SF/DL. The list therefore does not
// tell where its files are; a reader has to be given the directory.
void WriteSpitfireFiles() {
  struct Entry {
    const char* listed;
    size_t size;  // 0: not in the files directory
    int year;
    unsigned month, day;
    const char* description;
  };
  // The size stands in the list and is also the length of the file made for the row. GONE.ZIP has
  // size 0, so it is listed with 0 bytes and the date 00-00-00 and no file is written.
  const Entry entries[] = {
      {"SFDOOR.ZIP", 35022, 1995, 4, 4, "Door kit for Spitfire boards"},
      {"SFUTIL.ZIP", 14890, 2000, 1, 3, "Maintenance utilities for the user file"},
      {"sfmail.zip", 51200, 2002, 7, 19, "Mail reader for offline QWK packets"},
      {"GONE.ZIP", 0, 0, 0, 0, "An entry whose file was moved away"},
      {"SFHELP.TXT", 3300, 1994, 10, 12, "Help screens"},
  };
  std::vector<std::string> lines = {"-----------------------------------------------"};
  for (const Entry& e : entries) {
    char other[32];
    // Twenty characters: eight for the size, two blanks, eight for the date and two blanks. The
    // year keeps its last two digits, so 2002 becomes 02. SFDOOR.ZIP gets its 35022 right-aligned,
    // followed by 04-04-95.
    std::snprintf(other, sizeof other, "%8zu  %02u-%02u-%02d  ", e.size, e.month, e.day, e.year % 100);
    // Name in columns 1-12, other data in 13-33, description from 34.
    lines.push_back(Padded(e.listed, 12) + Padded(other, 21) + e.description);
    if (e.size != 0) {
      // The files directory holds the names in capitals.
      std::string name = dos::UpCase(e.listed);
      // The list says sfmail.zip while the file is SFMAIL.ZIP. The content is made from the
      // capital name, so it depends on the name as it is on disk.
      std::string path = "SF/DL/" + name;
      WriteFile(path, Content(name, e.size));
      SetDate(path, e.year, e.month, e.day);
    }
  }
  // The 0x1A is the end mark of DOS text files. No other list of the sample has one, so this is
  // the file that tries a reader on it.
  WriteFile("SF/LISTS/SFFILES.BBS", DosText(lines) + "\x1A");
}

// ---------------------------------------------------------------------------
// Remote Access: FILES.RA (200 areas, six of them defined) with the area
// folders, and MESSAGES.RA (200 areas, six defined).

struct RaFileArea {
  // One row of the file area table. The position in the table gives the area number, counted from
  // 1, so a row put in the middle renumbers the areas behind it.
  const char* name;
  const char* directory;  // as written in FILES.RA
  uint16_t security;
  uint8_t flags[4];
  uint16_t sysop_security;
  uint8_t sysop_flags[4];
};

// One entry of an area folder for WriteAreaFolder, which writes the line for `listed` and, unless
// `on_disk` is null, the file itself. The two names may differ in letter case.
struct ListedFile {
  const char* on_disk;  // nullptr: listed but not on disk
  const char* listed;
  size_t size;
  int year;
  unsigned month, day;
  const char* description;
};

// Writes the files of one area and then its FILES.BBS: a heading, a blank line and a line for each
// entry. The folder comes into being with the first file written into it, so it needs no
// preparation.
void WriteAreaFolder(const std::string& folder, const std::string& header,
                     const std::vector<ListedFile>& files) {
  std::vector<std::string> lines = {header, ""};
  for (const ListedFile& f : files) {
    lines.push_back(Padded(f.listed, 13) + f.description);
    if (f.on_disk) {
      std::string path = folder + "/" + f.on_disk;
      WriteFile(path, Content(f.on_disk, f.size));
      // Replaces the common date that WriteFile gave the file a line earlier.
      SetDate(path, f.year, f.month, f.day);
    }
  }
  WriteFile(folder + "/FILES.BBS", DosText(lines));
}

void WriteRaFileBase() {
  // The directories vary as in real configurations: lower case, or a closing backslash with a
  // blank behind it. The fourth area points to ARCHIVE, a folder this program does not create, and
  // the fifth has a directory and no name. Security goes up to 10000 and the flag bytes include
  // 0x80 and 0xFF, so that high bits are carried through.
  const RaFileArea areas[] = {
      {"General Utilities", "C:\\RA\\FILES\\UTILS", 10, {0, 0, 0, 0}, 100, {0, 0, 0, 0}},
      {"Games and Puzzles", "c:\\ra\\files\\games", 10, {0, 0, 0, 0}, 100, {0, 0, 0, 0}},
      {"Programming", "C:\\RA\\FILES\\PROG\\ ", 20, {0x01, 0x80, 0x00, 0xFF}, 200, {0x0F, 0, 0, 0}},
      {"Archived CD-ROM Area", "C:\\RA\\FILES\\ARCHIVE", 50, {0, 0, 0, 0}, 100, {0, 0, 0, 0}},
      {"", "C:\\RA\\FILES\\UPLOADS", 5, {0, 0, 0, 0}, 100, {0, 0, 0, 0}},
      {"Sysop Only", "C:\\RA\\FILES\\SYSOP", 10000, {0, 0, 0, 0x80}, 10000, {0, 0, 0, 0x80}},
  };
  std::vector<qlx::RaFileAreaRecord> records;
  // The file has kRaAreaCount records whatever the length of the table. The rows fill the first
  // ones and the others stay zero, because an area is found by its position and unused ones still
  // take up their place.
  for (size_t n = 0; n < qlx::kRaAreaCount; ++n) {
    auto r = qlx::ZeroRecord<qlx::RaFileAreaRecord>();
    if (n < std::size(areas)) {
      const RaFileArea& a = areas[n];
      r.AreaName.set(a.name);
      r.AreaDirectory.set(a.directory);
      r.AreaSecurity = a.security;
      // Both flag groups are copied as four single bytes, so no byte order comes into it.
      Fill(r.AreaFlags, a.flags);
      r.SysopSecurity = a.sysop_security;
      Fill(r.SysopFlags, a.sysop_flags);
    }
    records.push_back(r);
  }
  WriteRecords("RA/FILES.RA", records);

  // The files show the differences a converter meets: a listed name in another letter case than
  // the one on disk, in both directions, an entry without a file, and the leap day 2004-02-29. The
  // folders below have to match the directories in the table above, apart from letter case.
  WriteAreaFolder("RA/FILES/UTILS", "\xC4\xC4\xC4\xC4\xC4\xC4 General Utilities \xC4\xC4\xC4\xC4\xC4\xC4",
                  {
                      {"ARCPEEK.ZIP", "ARCPEEK.ZIP", 27648, 1994, 2, 11,
                       "Views the contents of ZIP, ARJ and LZH archives"},
                      {"DSKFIX.ZIP", "dskfix.zip", 40960, 1995, 9, 23,
                       "Disk checker that repairs lost clusters on FAT drives of any size"},
                      {"readme.txt", "README.TXT", 1812, 2001, 6, 30, "Read this first"},
                      {nullptr, "MISSING.ZIP", 0, 0, 0, 0, "Listed, but the file is no longer here"},
                      {"TXTCONV.ZIP", "TXTCONV.ZIP", 8704, 2004, 2, 29,
                       "Converts line ends between DOS and other systems"},
                      {"CPYVRFY.ZIP", "CPYVRFY.ZIP", 15360, 1993, 12, 1, "Fast copy with verify"},
                  });
  WriteAreaFolder(
      "RA/FILES/GAMES", "-------- Games and Puzzles --------",
      {
          {"chess.zip", "CHESS.ZIP", 73216, 1996, 1, 20, "Chess with twelve levels of play"},
          {"BLOCKFAL.ZIP", "BLOCKFAL.ZIP", 19456, 2000, 2, 29, "Falling blocks, the year-2000 edition"},
          {"LANDER.ZIP", "lander.zip", 22528, 1992, 8, 8, "Lunar lander in CGA graphics"},
          {"WORDHUNT.ZIP", "WORDHUNT.ZIP", 11264, 2002, 10, 5, "Word search puzzles for two"},
      });
  WriteAreaFolder(
      "RA/FILES/PROG", "   Programming: compilers, libraries, sources",
      {
          {"CC86.ZIP", "CC86.ZIP", 122880, 1997, 3, 14, "Small C compiler for 8086 machines"},
          {"ASMLIB.ZIP", "ASMLIB.ZIP", 34816, 1998, 4, 1, "Assembler routines: strings, files, screen"},
          {"PASCAL.ZIP", "PASCAL.ZIP", 56320, 2001, 9, 9, "Pascal tutorial in twelve lessons"},
      });
  // An area without a name: its directory stays, but no file list is made.
  WriteAreaFolder("RA/FILES/UPLOADS", "-- Uploads waiting for the sysop --",
                  {{"NEWGAME.ZIP", "NEWGAME.ZIP", 5120, 2003, 4, 4, "Not yet checked"}});
  // An area whose folder holds no FILES.BBS.
  WriteFile("RA/FILES/SYSOP/NOTES.TXT", Content("NOTES.TXT", 700));
  // The date is set by hand here because the file does not pass through WriteAreaFolder.
  SetDate("RA/FILES/SYSOP/NOTES.TXT", 1999, 1, 1);
}

// One row of the message area table. The position gives the area number, counted from 1, and the
// messages of WriteHudsonBase use that number as their board.
struct RaMessageArea {
  const char* name;
  uint8_t type, kinds, attributes;
  uint8_t purge_days, purge_received_days;
  uint16_t purge_count;
  uint16_t read_security;
  uint16_t write_security;
  uint16_t sysop_security;
  // Goes into byte 0 of the read, write and sysop flags alike; the other bytes of each group stay
  // zero.
  uint8_t flags_byte;  // first byte of the three flag groups
  const char* origin;
  uint8_t aka;
};

void WriteRaMessageAreas() {
  // Rows 1 to 5 are the areas that the messages of WriteHudsonBase belong to, and row 6 gets none.
  // Row 6 also holds a type and a message kind that no other row has, 7 and 9, and an attribute
  // byte with high bits set.
  const RaMessageArea areas[] = {
      {"Local Chat", 0, 0, 0x00, 60, 30, 500, 10, 10, 100, 0x00, "", 0},
      {"Sysop Notices", 0, 3, 0x08, 0, 0, 100, 10, 10, 100, 0x01, "", 0},
      {"Private Netmail", 1, 1, 0x04, 30, 7, 200, 20, 20, 200, 0x00,
       "Hollow Creek Sample BBS, where the demo data grows", 0},
      {"Programming Echo", 2, 0, 0x0C, 90, 90, 1000, 20, 20, 200, 0x02,
       "Hollow Creek Sample BBS - programmers meet here after dark, nightly", 1},
      {"Retro Computing Echo", 2, 2, 0x00, 120, 60, 800, 10, 30, 150, 0x00,
       "Hollow Creek Sample BBS * retro echo", 1},
      {"For Sale and Wanted: Old Hardware, Software", 7, 9, 0xF3, 14, 14, 50, 10, 10, 100, 0x00, "", 0},
  };
  std::vector<qlx::RaMessageAreaRecord> records;
  // Writes the full number of areas, as for the file areas: six filled records and zeros from
  // there on.
  for (int n = 0; n < qlx::kRaMessageAreas; ++n) {
    auto r = qlx::ZeroRecord<qlx::RaMessageAreaRecord>();
    // The counter is signed and std::size is not; the cast keeps the comparison between unsigned
    // values.
    if (static_cast<size_t>(n) < std::size(areas)) {
      const RaMessageArea& a = areas[n];
      r.AreaName.set(a.name);
      r.AreaType = a.type;
      r.MessageKinds = a.kinds;
      r.AreaAttributes = a.attributes;
      r.PurgeDays = a.purge_days;
      r.PurgeReceivedDays = a.purge_received_days;
      r.PurgeCount = a.purge_count;
      r.ReadSecurity = a.read_security;
      r.ReadFlags[0] = a.flags_byte;
      r.WriteSecurity = a.write_security;
      r.WriteFlags[0] = a.flags_byte;
      r.SysopSecurity = a.sysop_security;
      r.SysopFlags[0] = a.flags_byte;
      r.OriginLine.set(a.origin);
      r.AkaIndex = a.aka;
    }
    records.push_back(r);
  }
  WriteRecords("RA/MESSAGES.RA", records);
}

// ---------------------------------------------------------------------------
// The Hudson message base: MSGHDR.BBS (187-byte headers) and MSGTXT.BBS
// (256-byte blocks of counted text). Lines of a text end in CR.

struct HudsonMessage {
  // One message in readable form. WriteHudsonBase splits it into a header and as many text blocks
  // as its text needs. The text is a std::string and not a literal, since one message is put
  // together at run time.
  int16_t number;
  uint8_t board;
  uint8_t attr;
  const char* date;  // mm-dd-yy
  const char* time;  // hh:mm
  const char* to;
  const char* from;
  const char* subject;
  std::string text;
};

void WriteHudsonBase() {
  // Nine lines of 81 characters, 729 in all, so that one message is certain to need several
  // blocks.
  const std::string long_text = [] {
    std::string t;
    for (int i = 1; i <= 9; ++i)
      t += "Line " + std::to_string(i) +
           " of the long message: it takes more than one text block of 255 characters.\r";
    return t;
  }();
  // Besides plain messages there are ones for board 0 and board 201, outside the areas, the time
  // 25:61, the date 13-32-95, a message without text, and several whose own text says they were
  // deleted. The numbers run from 1 to 20 without a gap. The subject of message 10 is split into
  // two literals because a hex escape takes in every hex digit that follows: \xE1 joined to the e
  // would be read as one number.
  const HudsonMessage messages[] = {
      {1, 1, 0x00, "03-15-93", "14:30", "All", "Sysop", "Welcome to the new board",
       "Hello all,\rthe board runs on new software from today.\rEnjoy!\r"},
      {2, 1, 0x00, "03-16-93", "09:02", "Sysop", "Alma Trevin", "Re: Welcome to the new board",
       "Looks great. Where did the games area go?\r"},
      {3, 2, 0x20, "04-01-93", "00:01", "All", "Sysop", "Board rules",
       "1. Be kind.\r2. No pirated software.\r3. Have fun.\r"},
      {4, 1, 0x01, "04-02-93", "10:10", "All", "Boris Kalden", "Deleted message",
       "This message was deleted by its author.\r"},
      {5, 3, 0x81, "05-05-94", "17:45", "Carla Mirtos", "Alma Trevin", "Private note",
       "Deleted and private: passed over.\r"},
      {6, 3, 0x80, "05-06-94", "18:00", "Carla Mirtos", "Alma Trevin", "Dinner on Friday?",
       "Are we still on for Friday?\r"},
      {7, 4, 0x00, "06-15-93", "14:30", "All", "Iris Kemple", "Linked lists in C",
       "Here is how I keep a free list of nodes.\r" + long_text},
      {8, 4, 0x00, "06-16-93", "08:15", "Iris Kemple", "Otto Reinhalt", "Re: Linked lists in C", ""},
      {9, 0, 0x00, "06-17-93", "12:00", "All", "Sysop", "Board zero", "Not a board.\r"},
      {10, 5, 0x00, "07-20-95", "21:21", "All", "Katya Sorrel",
       "Gr\x81\xE1"
       "e from the retro crowd",
       "Who still runs a machine with a 5\xAC\" drive?\r"},
      {11, 4, 0x00, "07-21-95", "25:61", "Katya Sorrel", "Jonas Webber", "Re: Linked lists in C",
       "Time field 25:61: the converter takes the time of its run.\r"},
      {12, 5, 0x00, "13-32-95", "10:00", "All", "Nora Quillan", "Bad date field",
       "Month 13 and day 32 in the date field.\r"},
      {13, 1, 0x00, "01-03-00", "08:00", "All", "Greta Vanderlo", "Happy new year 2000",
       "The clocks rolled over and the board still runs.\r"},
      {14, 201, 0x00, "02-02-96", "02:02", "All", "Hugo Brannik", "Board beyond 200", "Not converted.\r"},
      {15, 2, 0x00, "02-03-96", "11:30", "All", "Sysop", "Maintenance on Sunday",
       "The board is down from 2 to 4 on Sunday night.\r"},
      {16, 1, 0x00, "02-04-96", "13:37", "Sysop", "Liam Ostrande", "Thanks",
       "Thanks for the new file areas.\r"},
      {17, 5, 0x01, "03-03-97", "03:03", "All", "Frank Hollis", "Spam", "Buy now!\r"},
      {18, 3, 0x00, "12-24-96", "18:30", "Alma Trevin", "Carla Mirtos", "Re: Dinner on Friday?",
       "Yes! See you at seven.\r"},
      {19, 4, 0x00, "08-19-97", "20:02", "All", "Dennis Orlo", "Pascal or C?",
       "Which language should a beginner learn first?\r"},
      {20, 5, 0x00, "11-11-97", "22:22", "Dennis Orlo", "Jonas Webber", "Re: Pascal or C?",
       "Start with Pascal, then move on.\r"},
  };
  // Both vectors grow in one pass, because a header points into the blocks by number. Writing one
  // file without the other, or sorting either, would break that link.
  std::vector<qlx::HudsonHeaderRecord> headers;
  std::vector<qlx::HudsonTextBlock> blocks;
  for (const HudsonMessage& m : messages) {
    // Taken before the text is added, so it is the number of the message's first block. Messages 1
    // to 6 need one block each, which gives message 7 the number 6. The field has 16 bits, so the
    // base must stay below 65536 blocks.
    const auto first = static_cast<uint16_t>(blocks.size());
    // Message 7 has 770 characters and gets blocks of 255, 255, 255 and 5. An empty text, as in
    // message 8, does not enter the loop and adds no block.
    for (size_t at = 0; at < m.text.size(); at += 255) {
      auto b = qlx::ZeroRecord<qlx::HudsonTextBlock>();
      // A block is 256 bytes with one of them for the count, which leaves 255 characters. substr
      // shortens the last piece by itself, as `at` is always inside the text here.
      b.Characters.set(std::string_view(m.text).substr(at, 255));
      blocks.push_back(b);
    }
    // Netmail (board 3) goes to another node; echo mail stays on ours.
    const bool netmail = m.board == 3;
    auto h = qlx::ZeroRecord<qlx::HudsonHeaderRecord>();
    h.MessageNumber = m.number;
    h.FirstBlock = first;
    // What the loop added: 4 for message 7. For message 8 it is 0, and its first block, 10, is
    // then also the first block of message 9.
    h.BlockCount = static_cast<uint16_t>(blocks.size() - first);
    h.DestNet = netmail ? 0 : 104;
    h.DestNode = netmail ? 0 : 56;
    h.OrigNet = 104;
    h.OrigNode = 56;
    h.DestZone = 1;
    h.OrigZone = 1;
    h.Cost = 0;
    h.MessageAttr = m.attr;
    // Set for board 3 alone, the board that WriteRaMessageAreas names Private Netmail.
    h.NetAttr = netmail ? 0xFF : 0;
    h.BoardNumber = m.board;
    // Time and date go in as text and unchecked, so 25:61 and 13-32-95 arrive in the file as they
    // are.
    h.TimeText.set(m.time);
    h.DateText.set(m.date);
    h.ToName.set(m.to);
    h.FromName.set(m.from);
    h.Subject.set(m.subject);
    headers.push_back(h);
  }
  // FirstBlock counts 256-byte blocks from the start of MSGTXT.BBS, so the blocks have to be
  // written in the order in which they were collected.
  WriteRecords("RA/MSGBASE/MSGHDR.BBS", headers);
  WriteRecords("RA/MSGBASE/MSGTXT.BBS", blocks);
}

// ---------------------------------------------------------------------------
// Standard menus: record 0 the header, then the items.

struct MenuItem {
  // One record of a menu. The same fields serve for the header, which is the first item of each
  // list, and for the choices below it.
  uint8_t type;
  uint16_t security;
  const char* display;
  char hotkey;
  const char* data;
  uint8_t foreground, background;
};

void WriteMenu(const std::string& name, const std::vector<MenuItem>& items) {
  std::vector<qlx::StandardMenuRecord> records;
  for (const MenuItem& m : items) {
    auto r = qlx::ZeroRecord<qlx::StandardMenuRecord>();
    r.ItemType = m.type;
    r.Security = m.security;
    r.DisplayText.set(m.display);
    r.HotKey = m.hotkey;
    r.ItemData.set(m.data);
    r.Foreground = m.foreground;
    r.Background = m.background;
    records.push_back(r);
  }
  WriteRecords("MENUS/" + name, records);
}

// Writes four menus that refer to each other by name without the extension: FILES, MESSAGE and
// door in the main menu, and MAIN in two of the others. Renaming a menu means changing these texts
// too. SYSOP is named as well, but no such menu is written.
void WriteMenus() {
  WriteMenu("MAIN.MNU", {
                            {0, 0, "`Main Menu~ @ Hollow Creek", ' ', "Main menu prompt", 0x1F, 0x01},
                            {1, 10, "[F] File areas", 'f', "FILES", 14, 1},
                            {1, 10, "[M] Message areas", 'm', "MESSAGE", 14, 1},
                            {5, 10, "[D] Doors and games", 'd', "door", 11, 0},
                            {20, 10, "[W] Who is on @ the board", 'w', "", 7, 0},
                            {30, 100, "[!] Sysop menu", '!', "SYSOP", 12, 0x0C},
                            {99, 0, "[G] Goodbye", 'g', "", 15, 0},
                        });
  // The hot keys are mostly small letters, with one capital D among them, and the display texts
  // hold the characters ~ and @, so that a converter's treatment of both is tried.
  WriteMenu("FILES.MNU", {
                             {0, 0, "File Areas", ' ', "", 10, 0},
                             {40, 10, "[L] List files", 'l', "/A", 10, 0},
                             {41, 20, "[D] Download", 'D', "/A", 10, 0},
                             {42, 20, "[U] Upload ~ to the sysop", 'u', "/A=5", 10, 0},
                             {1, 0, "[Q] Back to the main menu", 'q', "MAIN", 7, 0},
                         });
  WriteMenu("MESSAGE.MNU", {
                               {0, 0, "Message Areas", ' ', "", 11, 0},
                               {50, 10, "[R] Read messages", 'r', "/M=1", 11, 0},
                               {51, 20, "[E] Enter a message", 'e', "/M=1", 11, 0},
                               {52, 10, "[S] Scan for mail @ you", 's', "", 11, 0},
                               {1, 0, "[Q] Back to the main menu", 'q', "MAIN", 7, 0},
                           });
  // A menu saved in lower case on a file server.
  WriteMenu("door.mnu", {
                            {0, 0, "Doors", ' ', "", 13, 0},
                            {60, 20, "[1] Space trader", '1', "SPACETRD.BAT", 13, 0},
                            {60, 20, "[2] Word hunt", '2', "WORDHUNT.BAT", 13, 0},
                        });
}

}  // namespace

// A file that cannot be written, or whatever the libraries throw beyond
// that, ends the run with its text and exit code 1 rather than an abort.
int main(int argc, char** argv) try {
  // Inside the function's try block, so an exception from the option setup or from a writer
  // reaches the handler at the end.
  CLI::App app{"Writes a sample BBS installation into a new or empty folder."};
  qlx::tools::SetUpCommandLine(app, "qlxsample");
  app.footer("See qlxsample(1).");
  std::string folder;
  // An option is never taken for the folder to write (a folder named so is
  // given as ./-name).
  app.add_option("folder", folder, "the folder to write (new or empty)")->required();
  // A value means that the run is over before anything is written, and is its exit code.
  if (std::optional<int> done = qlx::tools::ParseCommandLine(app, argc, argv)) return *done;
  // Must come before the first writer, as they all build their paths on it.
  g_root = folder;
  std::error_code ec;
  // Checked before anything is written, so files already there are not overwritten. A folder that
  // cannot be listed is refused as well, since is_empty returns false on an error. A run that
  // stopped halfway leaves files behind, and its folder has to be emptied before the next try.
  if (fs::exists(g_root, ec) && !fs::is_empty(g_root, ec)) {
    std::cerr << "qlxsample: " << g_root.string() << " is not empty; give a new or empty folder\n";
    return 1;
  }
  // Does nothing for a folder that exists, and throws if it cannot be created.
  fs::create_directories(g_root);
  // The writers do not read each other's files and create the folders they need, so their order is
  // free. What ties them together is the names and numbers in their tables.
  WriteConfig();
  WriteRbbsUsers();
  WriteRbbsFileAreas();
  WriteMasterDir();
  WriteRbbsDownloads();
  WriteSpitfireUsers();
  WriteSpitfireFiles();
  WriteRaFileBase();
  WriteRaMessageAreas();
  WriteHudsonBase();
  WriteMenus();
  // The absolute path keeps the printed lines valid after a change of directory. In the shell the
  // single quotes around C:\QLX keep its backslash.
  std::cout << "Sample installation written to " << fs::absolute(g_root).string() << "\n"
            << "Its paths are on drive C:. To convert it:\n"
            << "  export QLX_DRIVE_C=" << fs::absolute(g_root).string() << "\n"
            << "  export QLX='C:\\QLX'\n";
  return 0;
} catch (const std::exception& e) {
  // Files written before the failure stay where they are; nothing is removed.
  std::cerr << "qlxsample: " << e.what() << "\n";
  return 1;
}
