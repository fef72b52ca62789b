#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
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
    EXPECT_EQ(f.TryOpen(P(c.path)), c.error) << c.path;
  }
  // A create never follows a link that leads nowhere.
  dos::ByteWriter f;
  EXPECT_EQ(f.TryCreate(P("h/LOST.TXT")), 5);
  EXPECT_EQ(f.TryCreateNew(P("h/LOST.TXT")), 5);
  EXPECT_FALSE(t.Exists("gone"));
}

// What a search answers for one name: the error, and what it found.
struct Answer {
  int error = 0;
  std::string name;
  uint8_t attr = 0;
  uint32_t size = 0, time = 0;
  bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << a.error << " " << a.name << " attr " << int{a.attr} << " size " << a.size << " time "
             << a.time;
}

template <typename Search>
Answer AnswerOf(const Search& s, int error, bool with_time) {
  Answer a;
  a.error = error;
  if (error != 0) return a;
  a.name = s.Found().name;
  a.attr = s.Found().attr;
  a.size = s.Found().size;
  a.time = with_time ? s.Found().time : 0;
  return a;
}

Answer ByPath(const std::string& folder, const std::string& name, uint8_t mask, bool with_time = true) {
  dos::DirSearch s;
  return AnswerOf(s, s.First(folder + name, mask), with_time);
}

Answer InFolder(dos::FolderSearch& s, const std::string& name, uint8_t mask, bool with_time = true) {
  return AnswerOf(s, s.First(name, mask), with_time);
}

// A folder's names looked up one after another answer as searches by
// their whole paths, name for name: the first by its path, the later ones
// from the folder's kept listing, and anything a listing cannot answer
// (wildcards, separators, an ASCIIZ end) by its path again.
TEST_F(DirSearchTest, AFolderSearchAnswersAsTheSearchByPath) {
  t.Write("d/*A.MNU", "wild");  // a pattern that is also a name: the first match is "!.MNU"
  t.Write("d/!.MNU", "!");
  t.Write("MAIN.MNU", "beside");  // beside the folder, not in it
  const std::string names[] = {
      "main.mnu", "MAIN.MNU", "Files.MNU", "READ.ME",   ".hidden.mnu", "SUB.MNU",
      "none.txt", "*.MNU",    "z?D.MNU",   "*A.MNU",    "A.B.TXT",     "NOEXT",
      ".",        "..",       "SUB.MNU\\", "sub.mnu/x", "C:MAIN.MNU",  std::string("READ.ME\0.X", 10)};
  const uint8_t masks[] = {0, dos::kReadOnly | dos::kArchive, dos::kAnyFile, dos::kHidden | dos::kArchive};
  for (const std::string& folder : {P("d/"), P("D\\"), P("d")}) {
    dos::FolderSearch search(folder);
    for (int round = 0; round < 2; ++round)
      for (const std::string& name : names)
        for (uint8_t mask : masks)
          EXPECT_EQ(InFolder(search, name, mask), ByPath(folder, name, mask))
              << folder << " + " << name << ", mask " << int{mask};
  }
}

// The same steps in two trees, a folder's names looked up through one
// FolderSearch in the first and by their paths in the second: the same
// answers also when the folder moves, comes back anew or changes behind
// the program's back.
TEST(FolderSearch, FollowsTheFolderAsTheSearchByPathDoes) {
  harness::TempTree trees[2];
  for (harness::TempTree& t : trees) {
    t.Write("area/LIST.BBS", "1234");
    t.Write("area/OTHER.BBS", "5678");
    t.Write("area/.HIDDEN", "x");
  }
  using Change = std::function<void(harness::TempTree&)>;
  auto move_away = [](const char* to) {
    return
        [to](harness::TempTree& t) { ASSERT_EQ(std::rename(t.path("area").c_str(), t.path(to).c_str()), 0); };
  };
  const struct {
    Change change;
    std::string name;
  } steps[] = {
      {nullptr, "list.bbs"},
      {nullptr, ".hidden"},
      {move_away("moved"), "OTHER.BBS"},  // listed: found in the folder that was listed
      {nullptr, "NEW.BBS"},               // not listed: the path is looked at, and is gone
      {nullptr, "other.bbs"},
      {[](harness::TempTree& t) {
         t.Write("area/OTHER.BBS", "xy");
         t.Write("area/NEW.BBS", "abc");
       },
       "new.bbs"},  // a new folder under the old path, listed for the name it alone holds
      {nullptr, "OTHER.BBS"},
      {[](harness::TempTree& t) { ASSERT_EQ(unlink(t.path("area/OTHER.BBS").c_str()), 0); }, "OTHER.BBS"},
      {[](harness::TempTree& t) {
         dos::ByteWriter f;
         f.Create(t.root() + "/AREA/ADDED.BBS");
         f.Close();
       },
       "added.bbs"},
      {nullptr, "*.BBS"},
      {move_away("gone"), "LIST.BBS"},
      {nullptr, "new.bbs"},
  };
  dos::FolderSearch search(trees[0].root() + "/AREA/");
  for (const auto& step : steps) {
    for (harness::TempTree& t : trees)
      if (step.change) step.change(t);
    for (uint8_t mask : {uint8_t{dos::kReadOnly | dos::kArchive}, uint8_t{dos::kAnyFile}})
      EXPECT_EQ(InFolder(search, step.name, mask, false),
                ByPath(trees[1].root() + "/AREA/", step.name, mask, false))
          << step.name << ", mask " << int{mask};
  }
}

// The folder's text means what the searches by path take it to mean,
// also when one of them learns that it means another folder now: here the
// area's listing stays kept (looked into all along) while its parent's is
// dropped for the many folders looked into elsewhere, so that the parent is
// read afresh, with the new folder, once the old one is found gone.
TEST(FolderSearch, TakesTheFolderTextAsTheSearchesByPathTakeIt) {
  harness::TempTree t, elsewhere;
  t.Write("area/LIST.BBS", "old");
  const uint8_t mask = dos::kReadOnly | dos::kArchive;
  dos::FolderSearch search(t.root() + "/AREA/");
  ASSERT_EQ(InFolder(search, "LIST.BBS", mask).size, 3u);
  for (int i = 0; i < 40; ++i) {
    elsewhere.MakeDir("f" + std::to_string(i));
    Names(elsewhere.path("f" + std::to_string(i) + "/*.*"), dos::kAnyFile);
    ASSERT_EQ(InFolder(search, "LIST.BBS", mask).size, 3u);
  }
  ASSERT_EQ(std::rename(t.path("area").c_str(), t.path("old").c_str()), 0);
  t.Write("AREA/LIST.BBS", "new!!");
  EXPECT_EQ(ByPath(t.root() + "/AREA/", "NEW.BBS", mask).error, 2);  // another search, by path
  for (int again = 0; again < 2; ++again) {
    EXPECT_EQ(InFolder(search, "LIST.BBS", mask), ByPath(t.root() + "/AREA/", "LIST.BBS", mask));
    EXPECT_EQ(InFolder(search, "LIST.BBS", mask).size, 5u);
  }
}

// A file's identity and kind are those of the entry its path means,
// whether its folder was listed before or not: an exact spelling wins, and
// a link that leads nowhere is no file, so that another spelling's file is
// meant.
TEST(SameFile, IsTheEntryThePathMeansWithOrWithoutAListing) {
  harness::TempTree t;
  const struct {
    const char* spelled;
    const char* means;  // the entry, or null for none
  } cases[] = {
      {"readme", "readme"}, {"README", "README"}, {"ReadMe", "README"},  {"LOST.TXT", "lost.txt"},
      {"PIPE", "PIPE"},     {"pipe", "PIPE"},     {"none.txt", nullptr},
  };
  int folder = 0;
  for (bool listed : {false, true}) {
    for (const auto& c : cases) {
      const std::string d = "d" + std::to_string(++folder) + "/";
      for (const char* name : {"Readme", "README", "readme", "lost.txt"}) t.Write(d + name, name);
      ASSERT_EQ(symlink(t.path("gone").c_str(), t.path(d + "LOST.TXT").c_str()), 0);
      ASSERT_EQ(mkfifo(t.path(d + "PIPE").c_str(), 0666), 0);
      if (listed) Names(t.path(d + "*.*"), dos::kAnyFile);
      const std::string path = t.path(d + c.spelled);
      dos::FileId id;
      ASSERT_EQ(dos::IdentifyFile(path, id), c.means != nullptr) << path;
      EXPECT_EQ(dos::CheckSpecialFile(path), std::string_view(c.means ? c.means : "") == "PIPE" ? 5 : 0)
          << path;
      if (c.means == nullptr) continue;
      struct stat st;
      ASSERT_EQ(stat(t.path(d + c.means).c_str(), &st), 0);
      EXPECT_EQ(id.inode, static_cast<uint64_t>(st.st_ino)) << path << " means " << c.means;
    }
  }
}

}  // namespace
