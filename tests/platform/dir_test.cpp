#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/dir.h"
#include "platform/file.h"
#include "tests/harness/harness.h"

namespace {

std::vector<std::string> Names(const std::string& pattern, uint8_t mask, int* first_error = nullptr) {
  std::vector<std::string> names;
  dos::DirSearch s;
  int e = s.First(pattern, mask);
  if (first_error) *first_error = e;
  for (; e == 0; e = s.Next()) names.push_back(s.Found().name);
  return names;
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"MAIN.MNU", "files.mnu", "Zed.mnu", "NOEXT", "A.B.TXT", "READ.ME", "x.mnux"})
      t.Write(std::string("d/") + n, "1234");
    t.Write("d/.hidden.mnu", "h");
    t.MakeDir("d/SUB.MNU");
    t.SetReadOnly("d/READ.ME");
  }
  std::string P(const std::string& rel) { return t.root() + "/" + rel; }
  harness::TempTree t;
};

TEST_F(DirSearchTest, WildcardsMatchDosStyleInNameOrder) {
  struct Case {
    const char* pattern;
    uint8_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*.MNU", dos::kReadOnly | dos::kArchive, {"files.mnu", "MAIN.MNU", "Zed.mnu"}},
      {"*.mnu", 0x2F, {".hidden.mnu", "files.mnu", "MAIN.MNU", "Zed.mnu"}},
      {"*.MNU", dos::kAnyFile, {".hidden.mnu", "files.mnu", "MAIN.MNU", "SUB.MNU", "Zed.mnu"}},
      {"*", dos::kArchive, {"NOEXT"}},
      {"?AIN.*", 0, {"MAIN.MNU"}},
      {"MAIN????.MN?", 0, {"MAIN.MNU"}},
      {"A.B.*", 0, {"A.B.TXT"}},
      {"*.TXT", 0, {"A.B.TXT"}},
      {"READ.ME", 0, {"READ.ME"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(P("D/") + c.pattern, c.mask), c.names) << c.pattern;
}

TEST_F(DirSearchTest, ReportsAttributesSizeAndErrors) {
  dos::DirSearch s;
  ASSERT_EQ(s.First(P("d/read.me"), dos::kReadOnly | dos::kArchive), 0);
  EXPECT_EQ(s.Found().name, "READ.ME");
  EXPECT_EQ(s.Found().size, 4u);
  EXPECT_EQ(s.Found().attr, dos::kReadOnly | dos::kArchive);
  ASSERT_EQ(s.First(P("d/sub.mnu"), dos::kAnyFile), 0);
  EXPECT_EQ(s.Found().attr, dos::kDirectory);
  EXPECT_EQ(s.First(P("d/sub.mnu"), dos::kReadOnly | dos::kArchive), 2);
  // A final separator names the same directory.
  ASSERT_EQ(s.First(P("d/sub.mnu/"), dos::kAnyFile), 0);
  EXPECT_EQ(s.Found().name, "SUB.MNU");
  EXPECT_EQ(s.First(P("D\\SUB.MNU\\"), dos::kAnyFile), 0);
  EXPECT_EQ(s.First("/", dos::kAnyFile), 3);
  EXPECT_EQ(s.First(P("d/.hidden.mnu"), dos::kArchive), 2);
  EXPECT_EQ(s.First(P("d/none.txt"), dos::kAnyFile), 2);
  EXPECT_EQ(s.First(P("d/*.none"), dos::kAnyFile), 18);
  EXPECT_EQ(s.First(P("nodir/x.txt"), dos::kAnyFile), 3);
  EXPECT_EQ(s.First(P("d/main.mnu/x"), dos::kAnyFile), 3);
}

TEST_F(DirSearchTest, DosDateTimeIsTheLocalModificationTime) {
  t.SetMtime("d/MAIN.MNU", 1993, 6, 15, 14, 30, 10);
  t.SetMtime("d/NOEXT", 1975, 3, 1);
  dos::DirSearch s;
  ASSERT_EQ(s.First(P("d/MAIN.MNU"), 0), 0);
  EXPECT_EQ(s.Found().time, (0x1ACFu << 16) | 0x73C5u);
  ASSERT_EQ(s.First(P("d/NOEXT"), 0), 0);
  EXPECT_EQ(s.Found().time >> 16, 0x0021u);  // 1 January 1980
}

TEST_F(DirSearchTest, ListingStaysTrueAfterTheProgramAddsEntries) {
  EXPECT_EQ(Names(P("d/NEW*.*"), dos::kAnyFile), std::vector<std::string>{});
  dos::ByteWriter f;
  f.Create(P("d/NEW1.TXT"));
  f.Close();
  dos::MakeDirectory(P("d/NEWDIR"));
  EXPECT_EQ(Names(P("d/NEW*.*"), dos::kAnyFile), (std::vector<std::string>{"NEW1.TXT", "NEWDIR"}));
  // And when someone else adds one behind the program's back: a name not
  // in the listing makes the directory be looked at again.
  t.Write("d/NEW2.TXT", "x");
  dos::DirSearch named;
  EXPECT_EQ(named.First(P("d/new2.txt"), dos::kAnyFile), 0);
  EXPECT_EQ(named.Found().name, "NEW2.TXT");
  EXPECT_EQ(Names(P("d/NEW*.*"), dos::kAnyFile),
            (std::vector<std::string>{"NEW1.TXT", "NEW2.TXT", "NEWDIR"}));
}

TEST_F(DirSearchTest, MakeDirectoryErrors) {
  EXPECT_EQ(dos::TryMakeDirectory(P("d/SUB.MNU")), 5);
  EXPECT_EQ(dos::TryMakeDirectory(P("none/sub")), 3);
  EXPECT_EQ(dos::TryMakeDirectory(P("D/area1")), 0);
  EXPECT_TRUE(t.Exists("d/area1"));
}

// Entries that no DOS folder can hold, and links that lead nowhere, are not
// part of the DOS view: searches pass them over and paths never reach them.
TEST_F(DirSearchTest, EntriesOutsideTheDosViewAreNeverFound) {
  t.Write("h/PLAIN.TXT", "1");
  t.Write("h/..\\..\\UP.TXT", "1");
  t.Write("h/C:COLON.TXT", "1");
  t.Write("h/SUB\\IN.TXT", "1");
  t.Write("h/BACK\\SLASH/IN.TXT", "1");
  ASSERT_EQ(symlink(P("gone/LOST.TXT").c_str(), P("h/LOST.TXT").c_str()), 0);
  ASSERT_EQ(symlink("LOOP.TXT", P("h/LOOP.TXT").c_str()), 0);
  ASSERT_EQ(symlink(P("h/PLAIN.TXT").c_str(), P("h/LINKED.TXT").c_str()), 0);
  EXPECT_EQ(Names(P("h/*.*"), dos::kAnyFile), (std::vector<std::string>{"LINKED.TXT", "PLAIN.TXT"}));
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {"h/..\\..\\UP.TXT", 2},  // h/../../UP.TXT: no such file
      {"h/C:COLON.TXT", 3},
      {"h/SUB\\IN.TXT", 3},
      {"h/BACK\\SLASH\\IN.TXT", 3},
      {"h/LOST.TXT", 2},
      {"h/LOOP.TXT", 2},
      {std::string("h/PLAIN.TXT\0.EXE", 16), 0},  // a path ends at its NUL
  };
  for (const auto& c : cases) {
    dos::DirSearch s;
    EXPECT_EQ(s.First(P(c.path), dos::kAnyFile), c.error) << c.path;
    dos::RecordReader<char> f;
    EXPECT_EQ(f.TryOpen(P(c.path), dos::OpenMode::kReadShared), c.error) << c.path;
  }
  // A create never follows a link that leads nowhere.
  dos::ByteWriter f;
  EXPECT_EQ(f.TryCreate(P("h/LOST.TXT")), 5);
  EXPECT_EQ(f.TryCreateNew(P("h/LOST.TXT")), 5);
  EXPECT_FALSE(t.Exists("gone"));
}

}  // namespace
