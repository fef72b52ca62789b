/*
 * Checks, on real folders in a temporary tree, how DOS spellings of a path are matched to the
 * names on disk, when two spellings mean one file, and how a file's time is packed. ResolvePath
 * returns 0 and fills its second argument, or returns 3, the DOS code for a path not found. The
 * tests for drives and dates change environment variables, which the whole process shares, and
 * undo that at their end.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

#include "platform/dir.h"
#include "tests/harness/harness.h"

namespace {

TEST(ResolvePath, MatchesEveryComponentWithoutRegardToCase) {
  harness::TempTree t;
  t.MakeDir("srv/bbs/qlx/files");
  std::string posix;
  // NEW.TXT is not on disk: a missing last component still resolves and keeps the spelling it was
  // given, so a path can name a file yet to be created.
  struct Case {
    std::string dos;
    std::string expected;
  } cases[] = {
      {t.root() + "/SRV/BBS/QLX/FILES", t.root() + "/srv/bbs/qlx/files"},
      {t.root() + "\\srv\\Bbs/qLx\\files\\", t.root() + "/srv/bbs/qlx/files"},
      {t.root() + "//srv///bbs/", t.root() + "/srv/bbs"},
      {t.root() + "/SRV/BBS/NEW.TXT", t.root() + "/srv/bbs/NEW.TXT"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dos::ResolvePath(c.dos, posix), 0) << c.dos;
    EXPECT_EQ(posix, c.expected) << c.dos;
  }
  // NONE is missing in the middle of the path, not at its end, so there is no folder for X.TXT to
  // be in.
  EXPECT_EQ(dos::ResolvePath(t.root() + "/SRV/NONE/X.TXT", posix), 3);
}

TEST(ResolvePath, ExactNameWinsOverOtherCase) {
  harness::TempTree t;
  t.Write("d/Readme", "a");
  t.Write("d/README", "b");
  t.Write("d/readme", "c");
  std::string posix;
  ASSERT_EQ(dos::ResolvePath(t.root() + "/d/readme", posix), 0);
  EXPECT_EQ(posix, t.root() + "/d/readme");
  // No exact match: the first in name order (upper-cased, then byte order).
  ASSERT_EQ(dos::ResolvePath(t.root() + "/d/ReadMe", posix), 0);
  // All three names are README once upper-cased, so bytes decide: R sorts before r, which puts
  // readme last, and E before e, which puts README ahead of Readme.
  EXPECT_EQ(posix, t.root() + "/d/README");
}

// A folder of many names: each found in any case, and so are the names
// the program adds after the first lookups.
TEST(ResolvePath, EveryNameOfALargeFolderAndEveryAddedOne) {
  harness::TempTree t;
  constexpr int kFiles = 3000;
  for (int i = 0; i < kFiles; ++i) t.Write("big/F" + std::to_string(i) + ".zip", "");
  std::string posix;
  for (int i = 0; i < kFiles; i += 7) {
    ASSERT_EQ(dos::ResolvePath(t.root() + "/BIG/f" + std::to_string(i) + ".ZIP", posix), 0);
    EXPECT_EQ(posix, t.root() + "/big/F" + std::to_string(i) + ".zip");
  }
  for (int i = 0; i < 100; ++i) {
    // The folder has been searched many times by now, so an answer kept from those lookups must
    // not hide the new name. The X below it matters: a missing last component would resolve
    // anyway, a missing folder gives 3.
    ASSERT_EQ(dos::TryMakeDirectory(t.root() + "/big/NEW" + std::to_string(i)), 0);
    ASSERT_EQ(dos::ResolvePath(t.root() + "/BIG/new" + std::to_string(i) + "/X", posix), 0);
    EXPECT_EQ(posix, t.root() + "/big/NEW" + std::to_string(i) + "/X");
  }
  dos::DirSearch search;
  int found = 0;
  // The names have no dot, yet NEW*.* matches them, as in DOS; the F files stay out of the count.
  for (int e = search.First(t.root() + "/big/NEW*.*", dos::kAnyFile); e == 0; e = search.Next()) ++found;
  EXPECT_EQ(found, 100);
}

TEST(ResolvePath, DriveLettersMapToTheirFolders) {
  harness::TempTree t;
  t.MakeDir("srv/bbs/qlx/files");
  setenv("QLX_DRIVE_C", (t.root() + "/srv/bbs").c_str(), 1);
  std::string posix;
  ASSERT_EQ(dos::ResolvePath("C:\\QLX\\FILES\\", posix), 0);
  EXPECT_EQ(posix, t.root() + "/srv/bbs/qlx/files");
  ASSERT_EQ(dos::ResolvePath("c:\\qlx", posix), 0);
  EXPECT_EQ(posix, t.root() + "/srv/bbs/qlx");
  unsetenv("QLX_DRIVE_C");
  // The variable is gone, and the same drive that resolved a moment ago now gives 3: the earlier
  // mapping must not be remembered.
  EXPECT_EQ(dos::ResolvePath("C:\\QLX", posix), 3);
  EXPECT_EQ(dos::ResolvePath("Q:\\QLX", posix), 3);
  // ".." at a drive's root stays there, as at a DOS root.
  setenv("QLX_DRIVE_D", (t.root() + "/srv/bbs/").c_str(), 1);
  // The last spelling enters QLX, returns to the root with the first "..", stays there for the
  // other two and enters QLX again. The variable's value ends in a slash this time, which must not
  // show up in the result.
  for (const char* up : {"D:\\..", "D:..", "D:\\..\\..\\", "D:\\QLX\\..\\..\\..\\QLX"}) {
    ASSERT_EQ(dos::ResolvePath(up, posix), 0) << up;
    EXPECT_EQ(posix, t.root() + (std::string(up).back() == 'X' ? "/srv/bbs/qlx" : "/srv/bbs")) << up;
  }
  unsetenv("QLX_DRIVE_D");
}

TEST(SameFile, SeesThroughSpellings) {
  harness::TempTree t;
  // Both files have the same name and contents, so neither can be what SameFile goes by.
  t.Write("Menus/MAIN.MNU", "x");
  t.Write("other/MAIN.MNU", "x");
  EXPECT_TRUE(dos::SameFile(t.root() + "/menus", t.root() + "\\MENUS\\"));
  EXPECT_TRUE(dos::SameFile(t.root() + "/MENUS/main.mnu", t.root() + "/Menus/./MAIN.MNU"));
  EXPECT_FALSE(dos::SameFile(t.root() + "/menus/MAIN.MNU", t.root() + "/other/MAIN.MNU"));
  // A file that does not exist is not the same as anything, not even under an identical spelling.
  EXPECT_FALSE(dos::SameFile(t.root() + "/menus/NONE.MNU", t.root() + "/menus/NONE.MNU"));
}

// A file's date is its local time, whatever the day: a whole day, the day
// the clocks go forward and the day they go back, each looked at twice (a
// second look at a day answers from what the first one learnt).
TEST(FileDate, IsTheLocalTimeAlsoOnTheDaysTheClocksChange) {
  const char* old_tz = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer from getenv. Later old_tz serves just
  // to tell a variable that was unset from one that was empty.
  const std::string kept_tz = old_tz ? old_tz : "";
  setenv("TZ", "Europe/Berlin", 1);
  harness::TempTree t;
  // No time falls between 02:00 and 03:00, the hour Berlin skips on 30 March and passes twice on
  // 26 October, so each one names a single instant.
  struct Case {
    const char* name;
    int year, month, day, hour, minute, second;
  } cases[] = {
      {"A", 2031, 3, 29, 0, 0, 0},   {"B", 2031, 3, 29, 12, 34, 56}, {"C", 2031, 3, 29, 23, 59, 58},
      {"D", 2031, 3, 30, 1, 30, 0},  {"E", 2031, 3, 30, 3, 30, 0},   {"F", 2031, 3, 30, 23, 0, 0},
      {"G", 2031, 10, 26, 1, 30, 0}, {"H", 2031, 10, 26, 4, 0, 0},   {"I", 2031, 10, 26, 23, 59, 59},
  };
  for (const Case& c : cases) {
    t.Write(std::string("d/") + c.name, "x");
    t.SetMtime(std::string("d/") + c.name, c.year, c.month, c.day, c.hour, c.minute, c.second);
  }
  for (int look = 0; look < 2; ++look) {
    for (const Case& c : cases) {
      dos::DirSearch search;
      ASSERT_EQ(search.First(t.root() + "/d/" + c.name, dos::kAnyFile), 0) << c.name;
      uint32_t expected = (static_cast<uint32_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day) << 16) |
                          static_cast<uint32_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
      EXPECT_EQ(search.Found().time, expected) << c.name << ", look " << look;
    }
  }
  if (old_tz) setenv("TZ", kept_tz.c_str(), 1);
  else unsetenv("TZ");
  std::time_t now = std::time(nullptr);
  std::localtime(&now);  // the zone is read again
}

}  // namespace
