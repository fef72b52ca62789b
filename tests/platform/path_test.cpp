#include <gtest/gtest.h>
#include <cstdlib>

#include "platform/dir.h"
#include "tests/harness/harness.h"

namespace {

TEST(ResolvePath, MatchesEveryComponentWithoutRegardToCase) {
  harness::TempTree t;
  t.MakeDir("srv/bbs/qlx/files");
  std::string posix;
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
    ASSERT_EQ(dos::TryMakeDirectory(t.root() + "/big/NEW" + std::to_string(i)), 0);
    ASSERT_EQ(dos::ResolvePath(t.root() + "/BIG/new" + std::to_string(i) + "/X", posix), 0);
    EXPECT_EQ(posix, t.root() + "/big/NEW" + std::to_string(i) + "/X");
  }
  dos::DirSearch search;
  int found = 0;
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
  EXPECT_EQ(dos::ResolvePath("C:\\QLX", posix), 3);
  EXPECT_EQ(dos::ResolvePath("Q:\\QLX", posix), 3);
  // ".." at a drive's root stays there, as at a DOS root.
  setenv("QLX_DRIVE_D", (t.root() + "/srv/bbs/").c_str(), 1);
  for (const char* up : {"D:\\..", "D:..", "D:\\..\\..\\", "D:\\QLX\\..\\..\\..\\QLX"}) {
    ASSERT_EQ(dos::ResolvePath(up, posix), 0) << up;
    EXPECT_EQ(posix, t.root() + (std::string(up).back() == 'X' ? "/srv/bbs/qlx" : "/srv/bbs")) << up;
  }
  unsetenv("QLX_DRIVE_D");
}

TEST(SameFile, SeesThroughSpellings) {
  harness::TempTree t;
  t.Write("Menus/MAIN.MNU", "x");
  t.Write("other/MAIN.MNU", "x");
  EXPECT_TRUE(dos::SameFile(t.root() + "/menus", t.root() + "\\MENUS\\"));
  EXPECT_TRUE(dos::SameFile(t.root() + "/MENUS/main.mnu", t.root() + "/Menus/./MAIN.MNU"));
  EXPECT_FALSE(dos::SameFile(t.root() + "/menus/MAIN.MNU", t.root() + "/other/MAIN.MNU"));
  EXPECT_FALSE(dos::SameFile(t.root() + "/menus/NONE.MNU", t.root() + "/menus/NONE.MNU"));
}

}  // namespace
