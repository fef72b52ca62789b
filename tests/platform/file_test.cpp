#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>

#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"
#include "tests/harness/harness.h"

namespace {

class FileTest : public ::testing::Test {
 protected:
  std::string P(const std::string& rel) { return t.root() + "/" + rel; }
  harness::TempTree t;
};

using Rec2 = std::array<char, 2>;
using Rec4 = std::array<char, 4>;
Rec2 R2(const char* s) { return {s[0], s[1]}; }
Rec4 R4(const char* s) { return {s[0], s[1], s[2], s[3]}; }

// Only records of the file's own type go in: no pointer of a string, no
// int of the machine's alignment, no bytes of another record's size.
template <class W, class... V>
concept Writes = requires(W w, V... v) {
  w.Write(v...);
};
static_assert(Writes<dos::RecordWriter<Rec4>, Rec4>);
static_assert(!Writes<dos::RecordWriter<Rec4>, std::string>);
static_assert(!Writes<dos::RecordWriter<Rec4>, Rec2>);
static_assert(!Writes<dos::ByteWriter, std::string>);
static_assert(!dos::DiskRecord<std::string> && !dos::DiskRecord<uint32_t> && dos::DiskRecord<Rec4>);

TEST_F(FileTest, RecordsRoundTripAndAShortReadIsError100) {
  dos::RecordWriter<Rec4> out;
  out.Create(P("REC.DAT"));
  out.Write(R4("abcd"));
  out.Write(R4("efgh"));
  out.Close();
  EXPECT_EQ(t.Read("REC.DAT"), "abcdefgh");

  t.Write("REC.DAT", "abcdefghij");
  dos::RecordReader<Rec4> in;
  ASSERT_EQ(in.TryOpen(P("rec.dat")), 0);
  Rec4 rec;
  in.Seek(1);
  in.Read(rec);
  EXPECT_EQ(std::string(rec.data(), 4), "efgh");
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EXIT(in.Read(rec), ::testing::ExitedWithCode(100),
              "Runtime error 100 at read .*rec.dat \\(.*/REC.DAT\\)\\.");
}

// Records read in place are those Read gives, in runs of at most what was
// asked and of what the buffer holds whole; the one that a fill's end cuts
// comes in the spare record. Seven-byte records cut every fill.
TEST_F(FileTest, ReadingInPlaceGivesWhatReadGives) {
  using Rec7 = std::array<char, 7>;
  constexpr size_t kRecords = 30000;  // 210,000 bytes: several fills
  std::string bytes;
  for (size_t i = 0; i < kRecords; ++i) {
    char text[8];
    std::snprintf(text, sizeof text, "%07zu", i);
    bytes.append(text, 7);
  }
  t.Write("REC.DAT", bytes);
  auto record = [&](size_t i) { return bytes.substr(i * 7, 7); };

  dos::RecordReader<Rec7> in;
  in.Open(P("REC.DAT"));
  Rec7 spare{};
  size_t next = 0, spared = 0;
  const size_t asks[] = {1, 5, 1000, 3, 70000};
  for (size_t turn = 0; next < kRecords; ++turn) {
    if (turn == 7) {  // a jump: the fill starts small again
      next = 12345;
      in.Seek(next);
    }
    const size_t most = asks[turn % std::size(asks)];
    std::span<const Rec7> run = in.ReadInPlace(most, spare);
    ASSERT_GE(run.size(), 1u);
    ASSERT_LE(run.size(), std::min(most, kRecords - next));
    if (run.data() == &spare) ++spared;
    for (const Rec7& r : run) ASSERT_EQ(std::string(r.data(), 7), record(next++)) << "turn " << turn;
  }
  EXPECT_GT(spared, 0u);
  EXPECT_TRUE(in.AtEnd());
  in.Seek(kRecords - 1);
  EXPECT_EQ(std::string(in.ReadInPlace(spare).data(), 7), record(kRecords - 1));
  EXPECT_EXIT(in.ReadInPlace(spare), ::testing::ExitedWithCode(100), "Runtime error 100 at read ");
}

TEST_F(FileTest, OpenErrors) {
  t.MakeDir("dir");
  dos::RecordReader<char> f;
  dos::ByteWriter w;
  EXPECT_EQ(f.TryOpen(P("none.dat")), 2);
  EXPECT_EQ(f.TryOpen(P("nodir/none.dat")), 3);
  EXPECT_EQ(f.TryOpen(P("dir")), 5);
  EXPECT_EQ(w.TryCreate(P("nodir/x.dat")), 3);
  EXPECT_EQ(w.TryCreate(P("DIR")), 5);
  t.Write("ro.dat", "x");
  t.SetReadOnly("ro.dat");
  // Read-only whoever runs the test: root too is refused.
  EXPECT_EQ(w.TryCreate(P("ro.dat")), 5);
  EXPECT_EQ(w.TryOpen(P("ro.dat")), 5);
  EXPECT_EQ(t.Read("ro.dat"), "x");
  ASSERT_EQ(f.TryOpen(P("ro.dat")), 0);
  f.Close();
  EXPECT_EXIT(f.Open(P("none.dat")), ::testing::ExitedWithCode(2),
              "Runtime error 2 at open .*none.dat \\(.*: no none.dat\\)\\.");
}

TEST_F(FileTest, CreateReplacesAnEntryOfAnotherCase) {
  t.Write("Files.Qlx", "old contents");
  dos::ByteWriter f;
  f.Create(P("FILES.QLX"));
  f.Write("new", 3);
  f.Close();
  EXPECT_EQ(t.List(), std::vector<std::string>{"Files.Qlx"});
  EXPECT_EQ(t.Read("Files.Qlx"), "new");
}

// Create-new never touches a file of the name, not even one that another
// program made after this one had listed the directory.
TEST_F(FileTest, CreateNewMakesOnlyAbsentFiles) {
  t.Write("Old.Bbs", "kept");
  dos::RecordWriter<Rec2> f;
  EXPECT_EQ(f.TryCreateNew(P("OLD.BBS")), dos::kFileExists);
  EXPECT_EQ(t.Read("Old.Bbs"), "kept");

  ASSERT_EQ(f.TryCreateNew(P("NEW.BBS")), 0);  // lists the directory
  f.Write(R2("ab"));
  f.Close();
  EXPECT_EQ(t.Read("NEW.BBS"), "ab");

  t.Write("LATE.BBS", "theirs");  // behind the listing's back
  EXPECT_EQ(f.TryCreateNew(P("LATE.BBS")), dos::kFileExists);
  EXPECT_EQ(t.Read("LATE.BBS"), "theirs");
  EXPECT_EQ(f.TryOpen(P("LATE.BBS")), 0);  // and now it is found
  f.Close();

  EXPECT_EQ(f.TryCreateNew(P("nodir/x.bbs")), 3);
}

// A new file is created; one that is there, also one made behind the
// listing's back, is opened to be added to.
TEST_F(FileTest, CreateNewOrOpen) {
  t.Write("LIST.BBS", "1234");
  dos::RecordWriter<Rec2> f;
  EXPECT_FALSE(f.CreateNewOrOpen(P("list.bbs")));
  f.SeekEnd();
  f.Write(R2("56"));
  f.Close();
  EXPECT_EQ(t.Read("LIST.BBS"), "123456");

  EXPECT_TRUE(f.CreateNewOrOpen(P("NEW.BBS")));
  f.Write(R2("ab"));
  f.Close();
  EXPECT_EQ(t.Read("NEW.BBS"), "ab");

  t.Write("LATE.BBS", "xy");
  EXPECT_FALSE(f.CreateNewOrOpen(P("LATE.BBS")));
  f.SeekEnd();
  f.Write(R2("ab"));
  f.Close();
  EXPECT_EQ(t.Read("LATE.BBS"), "xyab");
  EXPECT_EXIT(f.CreateNewOrOpen(P("nodir/x.bbs")), ::testing::ExitedWithCode(3),
              "Runtime error 3 at create .*x.bbs \\(.*: no nodir\\)\\.");
}

// A retry waits only for the errors it names, and gives up after its
// attempts with the error of the last.
TEST_F(FileTest, RetryTriesAgainOnlyWhatItNames) {
  using Clock = std::chrono::steady_clock;
  struct Case {
    dos::Retry retry;
    std::chrono::milliseconds at_least, below;
  };
  const Case cases[] = {
      {{3, 50, dos::Retry::On::kLock}, std::chrono::milliseconds(0), std::chrono::milliseconds(50)},
      {{3, 50, dos::Retry::On::kAnyError}, std::chrono::milliseconds(100), std::chrono::milliseconds(1000)},
      {{1, 50, dos::Retry::On::kAnyError}, std::chrono::milliseconds(0), std::chrono::milliseconds(50)},
  };
  for (const Case& c : cases) {
    dos::ByteWriter f;
    const auto start = Clock::now();
    EXPECT_EQ(f.TryCreate(P("nodir/x.dat"), c.retry), 3);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, c.at_least) << c.retry.attempts;
    EXPECT_LT(waited, c.below) << c.retry.attempts;
  }
}

// Records written in place, one behind the other or over one written
// before, while the buffer still holds them; a jump elsewhere flushes.
TEST_F(FileTest, WritesInPlaceLandWhereTheySeek) {
  t.Write("TABLE.DAT", "aaaabbbbccccdddd");
  dos::RecordWriter<Rec4> f;
  f.Open(P("TABLE.DAT"));
  f.Seek(1);
  f.Write(R4("BBBB"));
  f.Write(R4("CCCC"));
  f.Seek(1);
  f.Write(R4("bBbB"));
  f.Seek(3);
  f.Write(R4("DDDD"));
  f.Seek(0);
  f.Write(R4("AAAA"));
  f.Seek(5);
  f.Write(R4("FFFF"));
  EXPECT_EQ(f.Size(), 24u);
  f.Close();
  EXPECT_EQ(t.Read("TABLE.DAT"), std::string("AAAAbBbBCCCCDDDD\0\0\0\0FFFF", 24));
}

// The folder of a listed name is kept open: a file found in the listing is
// opened in the folder that was listed, even after the folder was renamed.
TEST_F(FileTest, AListedNameOpensInItsFolderAfterARename) {
  t.Write("area/list.bbs", "1234");
  t.Write("area/other.bbs", "5678");
  dos::RecordReader<Rec4> f;
  f.Open(P("AREA/LIST.BBS"));
  f.Close();
  ASSERT_EQ(rename(P("area").c_str(), P("moved").c_str()), 0);
  ASSERT_EQ(f.TryOpen(P("AREA/OTHER.BBS")), 0);
  Rec4 got;
  f.Read(got);
  EXPECT_EQ(std::string(got.data(), 4), "5678");
  f.Close();
  // A name the listing does not hold makes the path be looked at again.
  EXPECT_EQ(f.TryOpen(P("AREA/NEW.BBS")), 3);
}

// Opens (to read or to write) and creates by name in a folder answer as
// those of the whole paths do, step by step, in two trees alike: names in
// another case, a read-only file, our own creations, names that lead elsewhere (a subfolder, the folder
// itself, its parent), a folder renamed during the run (its listed names
// open where it went, another name finds the path gone) and a new folder
// made under its old path, which is resolved afresh.
TEST(FolderTest, OpensAsTheWholePathsDo) {
  enum class Do { kOpen, kCreate, kOpenToWrite, kRenameFolder, kNewFolder };
  struct Step {
    Do what;
    std::string name;
    int error;
  };
  const Step steps[] = {
      {Do::kOpen, "LIST.BBS", 0},
      {Do::kOpen, "list.bbs", 0},
      {Do::kOpen, "NONE.BBS", 2},
      {Do::kOpenToWrite, "List.Bbs", 0},
      {Do::kOpenToWrite, "NONE.BBS", 2},
      {Do::kOpenToWrite, "READ.ONLY", 5},
      {Do::kOpenToWrite, "SUB", 5},
      {Do::kCreate, "New.Bbs", 0},
      {Do::kOpen, "NEW.BBS", 0},
      {Do::kOpen, "sub/INNER.BBS", 0},
      {Do::kOpen, "SUB", 5},
      {Do::kOpen, "..", 5},
      {Do::kCreate, "sub\\Made.bbs", 0},
      {Do::kRenameFolder, "", 0},
      {Do::kOpen, "OTHER.BBS", 0},
      {Do::kOpen, "ABSENT.BBS", 3},
      {Do::kNewFolder, "", 0},
      {Do::kOpen, "FRESH.BBS", 0},
      {Do::kOpen, "OTHER.BBS", 2},
      {Do::kCreate, "fresh.bbs", 0},
      {Do::kOpen, "FRESH.BBS", 0},
  };
  // What each step gave: its error, and for an open file its paths (the
  // tree's root left out) and its first bytes.
  auto run = [&](bool in_folder) {
    harness::TempTree t;
    t.Write("area/list.bbs", "1234");
    t.Write("area/other.bbs", "5678");
    t.Write("area/sub/inner.bbs", "abcd");
    t.Write("area/read.only", "ro");
    t.SetReadOnly("area/read.only");
    const std::string folder = t.root() + "/AREA/";
    dos::Folder area(folder);
    dos::RecordReader<Rec4> reader;
    dos::RecordWriter<Rec4> writer;
    std::vector<std::string> seen;
    for (const Step& step : steps) {
      if (step.what == Do::kRenameFolder) {
        EXPECT_EQ(rename(t.path("area").c_str(), t.path("moved").c_str()), 0);
        continue;
      }
      if (step.what == Do::kNewFolder) {
        t.Write("area/fresh.bbs", "wxyz");
        continue;
      }
      dos::File& file = step.what == Do::kOpen ? static_cast<dos::File&>(reader) : writer;
      int error = 0;
      if (step.what == Do::kOpen)
        error = in_folder ? reader.TryOpen(area, step.name) : reader.TryOpen(folder + step.name);
      else if (step.what == Do::kOpenToWrite)
        error = in_folder ? writer.TryOpen(area, step.name) : writer.TryOpen(folder + step.name);
      else error = in_folder ? writer.TryCreate(area, step.name) : writer.TryCreate(folder + step.name);
      EXPECT_EQ(error, step.error) << step.name;
      std::string what = step.name + ": " + std::to_string(error);
      if (error == 0) {
        what += " " + file.Path().substr(t.root().size()) + " " + file.LinuxPath().substr(t.root().size());
        if (step.what == Do::kOpen && !reader.AtEnd()) {
          Rec4 first;
          reader.Read(first);
          what += " " + std::string(first.data(), 4);
        }
        file.Close();
      }
      seen.push_back(what);
    }
    return seen;
  };
  EXPECT_EQ(run(true), run(false));
}

// A folder look takes the folder once for a stretch of work: a name it
// did not hold is absent while the look lasts, without a look per name,
// and the program's own new files are in it. A create still never takes a
// file that is there for a new one: one made behind the look's back under
// the very name is an old file of the name, replaced as one (and not when
// read-only). The first look after the stretch sees what others did.
TEST_F(FileTest, AFolderLookTakesTheFolderOnceForItsStretch) {
  t.Write("menus/OLD.MNU", "old");
  dos::RecordReader<char> r;
  dos::ByteWriter w;
  {
    dos::FolderLook look(P("MENUS\\"));
    t.Write("menus/late.mnu", "theirs");
    t.Write("menus/KEPT.MNU", "kept");
    t.SetReadOnly("menus/KEPT.MNU");
    t.Write("menus/MINE.MNU", "theirs too");
    EXPECT_EQ(r.TryOpen(P("MENUS/LATE.MNU")), 2);
    EXPECT_FALSE(look.MayHold("LATE.MNU"));
    EXPECT_TRUE(look.MayHold("old.mnu"));
    EXPECT_EQ(w.TryCreate(P("MENUS/KEPT.MNU")), 5);
    EXPECT_EQ(t.Read("menus/KEPT.MNU"), "kept");
    w.Create(P("MENUS/MINE.MNU"));
    w.Write("mine", 4);
    w.Close();
    EXPECT_EQ(t.Read("menus/MINE.MNU"), "mine");
    w.Create(P("MENUS/NEW.MNU"));
    w.Close();
    ASSERT_EQ(r.TryOpen(P("menus/new.mnu")), 0);
    r.Close();
    EXPECT_TRUE(look.MayHold("New.Mnu"));
    // A search looks at the folder again, and the look goes on.
    dos::DirSearch search;
    ASSERT_EQ(search.First(P("MENUS/LATE.*"), dos::kAnyFile), 0);
    t.Write("menus/LATER.MNU", "x");
    EXPECT_EQ(r.TryOpen(P("MENUS/LATER.MNU")), 2);
  }
  ASSERT_EQ(r.TryOpen(P("MENUS/LATE.MNU")), 0);
  EXPECT_EQ(r.Size(), 6u);
  r.Close();
  // A look for one file's stretch is taken only when the kept listing
  // lacks that name: the run knows what it found or made there.
  {
    dos::FolderLook known(P("MENUS\\"), "old.mnu");
    EXPECT_TRUE(known.MayHold("NOPE.MNU"));
  }
  {
    dos::FolderLook unknown(P("MENUS\\"), "NOPE.MNU");
    EXPECT_FALSE(unknown.MayHold("NOPE.MNU"));
    EXPECT_TRUE(unknown.MayHold("MINE.MNU"));
  }
  // A folder that is not there holds nothing back.
  dos::FolderLook none(P("NONE\\"));
  EXPECT_TRUE(none.MayHold("X.MNU"));
  t.Write("NONE/X.MNU", "x");
  EXPECT_EQ(r.TryOpen(P("NONE/X.MNU")), 0);
}

// Open to read and write, exclusive: others are kept out as by a
// write-only open; a read sees what was written before it, still buffered
// or not; the file ends where it is cut back.
TEST_F(FileTest, OpenToExtendReadsWhatItWroteAndCutsBack) {
  t.Write("LIST.BBS", "abcdefghijkl");
  dos::RecordWriter<Rec4> f;
  f.OpenToExtend(P("LIST.BBS"));
  dos::RecordReader<char> other;
  EXPECT_EQ(other.TryOpen(P("LIST.BBS")), 5);
  f.Write(R4("ABCD"));  // still in the buffer when the read comes
  Rec4 rec;
  f.Read(rec);
  EXPECT_EQ(std::string(rec.data(), 4), "efgh");
  f.Seek(0);
  f.Read(rec);
  EXPECT_EQ(std::string(rec.data(), 4), "ABCD");
  f.Seek(1);
  f.CutTo(2);
  EXPECT_EQ(f.Size(), 8u);
  EXPECT_EQ(t.Read("LIST.BBS"), "ABCDefgh");
  f.Write(R4("mnop"));
  f.Close();
  EXPECT_EQ(t.Read("LIST.BBS"), "ABCDefghmnop");
}

// Another process holds the file; every open that conflicts is denied.
// Error 5 for what is no lock, handed back at once by the waiting open:
// nothing but another program's lock ever goes away by waiting. No open
// blocks on a FIFO, and none reads a device.
TEST_F(FileTest, OnlyALockIsWaitedOut) {
  t.MakeDir("FOLDER");
  ASSERT_EQ(mkfifo(P("PIPE").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", P("ZERO").c_str()), 0);
  t.Write("READONLY", "data");
  t.SetReadOnly("READONLY");
  for (const char* name : {"FOLDER", "PIPE", "ZERO", "READONLY"}) {
    SCOPED_TRACE(name);
    if (std::string(name) == "READONLY" && harness::PermissionsBypassed()) continue;
    dos::RecordReader<char> f;
    dos::ByteWriter w;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(w.TryOpen(P(name), {dos::kWithoutLimit, 10}), 5);
    if (std::string(name) != "READONLY") {
      EXPECT_EQ(f.TryOpen(P(name), {dos::kWithoutLimit, 10}), 5);
      EXPECT_EQ(w.TryCreate(P(name), {dos::kWithoutLimit, 10}), 5);
      EXPECT_EQ(dos::CheckSpecialFile(P(name)), std::string(name) == "FOLDER" ? 0 : 5);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
  EXPECT_EQ(dos::CheckSpecialFile(P("READONLY")), 0);
  EXPECT_EQ(dos::CheckSpecialFile(P("MISSING")), 0);
}

TEST_F(FileTest, LocksConflictBetweenProcesses) {
  t.Write("SHARED.DAT", "data");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    dos::ByteWriter holder;
    if (holder.TryOpen(P("SHARED.DAT")) != 0) _exit(1);
    [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
    sleep(30);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  dos::RecordReader<char> f;
  dos::ByteWriter w;
  EXPECT_EQ(f.TryOpen(P("SHARED.DAT")), 5);
  EXPECT_EQ(w.TryOpen(P("SHARED.DAT")), 5);
  EXPECT_EQ(w.TryCreate(P("SHARED.DAT")), 5);
  // A lock is what a wait for one waits out, to its last attempt.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(w.TryOpen(P("SHARED.DAT"), {3, 30}), 5);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
  EXPECT_EQ(t.Read("SHARED.DAT"), "data");  // a denied create truncates nothing
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(w.TryOpen(P("SHARED.DAT")), 0);
  w.Close();

  // Readers share; a writer is kept out while they read.
  dos::RecordReader<char> r1, r2;
  ASSERT_EQ(r1.TryOpen(P("SHARED.DAT")), 0);
  EXPECT_EQ(r2.TryOpen(P("SHARED.DAT")), 0);
  EXPECT_EQ(w.TryOpen(P("SHARED.DAT")), 5);
}

// A full disk: the write fails with 101 and the whole records written
// before stay readable.
TEST_F(FileTest, AFailedWriteIsError101AndKeepsWholeRecords) {
  std::string path = P("BIG.DAT");
  auto write_until_full = [&] {
    char name[] = "test";
    char* argv[] = {name, nullptr};
    dos::InitPlatform(1, argv);  // as every program starts
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    dos::RecordWriter<std::array<char, 128>> f;
    f.Create(path);
    const std::array<char, 128> record{};
    for (int i = 0; i < 100; ++i) f.Write(record);
    f.Close();
  };
  EXPECT_EXIT(write_until_full(), ::testing::ExitedWithCode(101), "Runtime error 101 at write .*BIG.DAT\\.");
  EXPECT_EQ(t.Size("BIG.DAT"), 7u * 128);
}

// The sizes a file takes on the disk while records are written to it one
// by one behind `old_bytes` it held, each as it first shows (the writes of
// full buffers; the last one, at the close, is not among them). A look
// every 4 KiB written sees each: a full buffer is larger.
template <size_t kSize>
std::vector<uint64_t> SizesOnTheWay(const std::string& path, uint64_t old_bytes, size_t records) {
  using Record = std::array<char, kSize>;
  dos::RecordWriter<Record> f;
  if (old_bytes == 0) {
    f.Create(path);
  } else {
    f.Open(path);
    f.SeekEnd();
  }
  std::vector<uint64_t> sizes;
  const Record record{};
  const size_t look_every = std::max<size_t>(1, 4096 / kSize);
  for (size_t i = 0; i < records; ++i) {
    f.Write(record);
    if (i % look_every != 0) continue;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) break;
    const auto size = static_cast<uint64_t>(st.st_size);
    if (size != (sizes.empty() ? old_bytes : sizes.back())) sizes.push_back(size);
  }
  f.Close();
  return sizes;
}

// A full buffer goes out as whole records ending at a multiple of 64 KiB
// in the file wherever the record size allows it within a buffer of
// 256 KiB at most (1, 128, 192 bytes), also behind an old file's records;
// records of other sizes go out at least 64 KiB at a time. The records of
// a torn file lie off their multiples: they go out whole from its end.
TEST_F(FileTest, WritesReachTheDiskInWholeRecordsAtAlignedOffsets) {
  constexpr uint64_t k64KiB = 65536;
  const struct {
    size_t size;
    uint64_t old_bytes;
    std::vector<uint64_t> (*write)(const std::string&, uint64_t, size_t);
    bool aligned;
  } cases[] = {
      {1, 0, SizesOnTheWay<1>, true},
      {1, 1000, SizesOnTheWay<1>, true},
      {128, 0, SizesOnTheWay<128>, true},
      {128, 77 * 128, SizesOnTheWay<128>, true},
      {192, 0, SizesOnTheWay<192>, true},
      {192, 1001 * 192, SizesOnTheWay<192>, true},
      {192, 1000, SizesOnTheWay<192>, false},
      {110, 0, SizesOnTheWay<110>, false},
      {110, 555 * 110, SizesOnTheWay<110>, false},
      {186, 3 * 186, SizesOnTheWay<186>, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("records of " + std::to_string(c.size) + " bytes behind " + std::to_string(c.old_bytes));
    const std::string name = "R" + std::to_string(c.size) + "-" + std::to_string(c.old_bytes);
    if (c.old_bytes != 0) t.Write(name, std::string(c.old_bytes, 'o'));
    const size_t records = 1200 * 1024 / c.size;
    const std::vector<uint64_t> sizes = c.write(P(name), c.old_bytes, records);
    ASSERT_GE(sizes.size(), 3u);
    uint64_t before = c.old_bytes;
    for (uint64_t size : sizes) {
      EXPECT_EQ((size - c.old_bytes) % c.size, 0u) << size;
      if (c.aligned) {
        EXPECT_EQ(size % k64KiB, 0u) << size;
      } else {
        EXPECT_GE(size - before, k64KiB) << size;
      }
      before = size;
    }
    EXPECT_EQ(t.Size(name), c.old_bytes + records * c.size);
  }
}

// Buffered bytes of the text go to disk before the header that points at them.
TEST_F(FileTest, FlushFirstOrdersTheWrites) {
  dos::ByteWriter text;
  dos::RecordWriter<char> header;
  text.Create(P("T.BBS"));
  header.Create(P("H.BBS"));
  header.FlushFirst(text);
  text.Write("hello", 5);
  header.Write('h');
  header.Close();
  EXPECT_EQ(t.Read("T.BBS"), "hello");
  EXPECT_EQ(t.Read("H.BBS"), "h");
  text.Close();
}

}  // namespace
