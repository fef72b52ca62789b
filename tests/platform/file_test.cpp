#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST_F(FileTest, RecordsRoundTripAndAShortReadIsError100) {
  dos::File out(4);
  out.Create(P("REC.DAT"));
  out.WriteRecord("abcd");
  out.WriteRecord("efgh");
  out.WriteBytes("ij", 2);
  out.Close();
  EXPECT_EQ(t.Read("REC.DAT"), "abcdefghij");

  dos::File in(4);
  ASSERT_EQ(in.TryOpen(P("rec.dat"), dos::OpenMode::kReadShared), 0);
  char rec[4];
  std::string got;
  in.SeekRecord(1);
  in.ReadRecord(rec);
  got.assign(rec, 4);
  EXPECT_EQ(got, "efgh");
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EXIT(in.ReadRecord(rec), ::testing::ExitedWithCode(100), "Runtime error 100 at read .*rec.dat \\(.*/REC.DAT\\)\\.");
}

TEST_F(FileTest, OpenErrors) {
  t.MakeDir("dir");
  dos::File f;
  EXPECT_EQ(f.TryOpen(P("none.dat"), dos::OpenMode::kReadShared), 2);
  EXPECT_EQ(f.TryOpen(P("nodir/none.dat"), dos::OpenMode::kReadShared), 3);
  EXPECT_EQ(f.TryOpen(P("dir"), dos::OpenMode::kReadShared), 5);
  EXPECT_EQ(f.TryCreate(P("nodir/x.dat")), 3);
  EXPECT_EQ(f.TryCreate(P("DIR")), 5);
  t.Write("ro.dat", "x");
  t.SetReadOnly("ro.dat");
  // Read-only whoever runs the test: root too is refused.
  EXPECT_EQ(f.TryCreate(P("ro.dat")), 5);
  EXPECT_EQ(f.TryOpen(P("ro.dat"), dos::OpenMode::kWriteExclusive), 5);
  EXPECT_EQ(t.Read("ro.dat"), "x");
  ASSERT_EQ(f.TryOpen(P("ro.dat"), dos::OpenMode::kReadShared), 0);
  f.Close();
  EXPECT_EXIT(f.Open(P("none.dat"), dos::OpenMode::kReadShared), ::testing::ExitedWithCode(2),
              "Runtime error 2 at open .*none.dat \\(.*: no none.dat\\)\\.");
}

TEST_F(FileTest, CreateReplacesAnEntryOfAnotherCase) {
  t.Write("Files.Qlx", "old contents");
  dos::File f;
  f.Create(P("FILES.QLX"));
  f.WriteBytes("new", 3);
  f.Close();
  EXPECT_EQ(t.List(), std::vector<std::string>{"Files.Qlx"});
  EXPECT_EQ(t.Read("Files.Qlx"), "new");
}

// Create-new never touches a file of the name, not even one that another
// program made after this one had listed the directory.
TEST_F(FileTest, CreateNewMakesOnlyAbsentFiles) {
  t.Write("Old.Bbs", "kept");
  dos::File f(2);
  EXPECT_EQ(f.TryCreateNew(P("OLD.BBS")), dos::kFileExists);
  EXPECT_EQ(t.Read("Old.Bbs"), "kept");

  ASSERT_EQ(f.TryCreateNew(P("NEW.BBS")), 0);  // lists the directory
  f.WriteRecord("ab");
  f.Close();
  EXPECT_EQ(t.Read("NEW.BBS"), "ab");

  t.Write("LATE.BBS", "theirs");  // behind the listing's back
  EXPECT_EQ(f.TryCreateNew(P("LATE.BBS")), dos::kFileExists);
  EXPECT_EQ(t.Read("LATE.BBS"), "theirs");
  EXPECT_EQ(f.TryOpen(P("LATE.BBS"), dos::OpenMode::kWriteExclusive), 0);  // and now it is found
  f.Close();

  EXPECT_EQ(f.TryCreateNew(P("nodir/x.bbs")), 3);
}

TEST_F(FileTest, AppendAtTheEnd) {
  t.Write("LIST.BBS", "1234");
  dos::File f(2);
  f.Open(P("list.bbs"), dos::OpenMode::kWriteExclusive);
  f.SeekEnd();
  EXPECT_EQ(f.Position(), 4u);
  f.WriteRecord("56");
  f.Close();
  EXPECT_EQ(t.Read("LIST.BBS"), "123456");
}

// Records written in place, one behind the other or over one written
// before, while the buffer still holds them; a jump elsewhere flushes.
TEST_F(FileTest, WritesInPlaceLandWhereTheySeek) {
  t.Write("TABLE.DAT", "aaaabbbbccccdddd");
  dos::File f(4);
  f.Open(P("TABLE.DAT"), dos::OpenMode::kWriteExclusive);
  f.SeekRecord(1);
  f.WriteRecord("BBBB");
  f.WriteRecord("CCCC");
  f.SeekRecord(1);
  f.WriteRecord("bBbB");
  f.SeekRecord(3);
  f.WriteRecord("DDDD");
  f.SeekRecord(0);
  f.WriteRecord("AAAA");
  f.SeekRecord(5);
  f.WriteRecord("FFFF");
  EXPECT_EQ(f.Position(), 24u);
  f.Close();
  EXPECT_EQ(t.Read("TABLE.DAT"), std::string("AAAAbBbBCCCCDDDD\0\0\0\0FFFF", 24));
}

// The folder of a listed name is kept open: a file found in the listing is
// opened in the folder that was listed, even after the folder was renamed.
TEST_F(FileTest, AListedNameOpensInItsFolderAfterARename) {
  t.Write("area/list.bbs", "1234");
  t.Write("area/other.bbs", "5678");
  dos::File f(1);
  f.Open(P("AREA/LIST.BBS"), dos::OpenMode::kReadShared);
  f.Close();
  ASSERT_EQ(rename(P("area").c_str(), P("moved").c_str()), 0);
  ASSERT_EQ(f.TryOpen(P("AREA/OTHER.BBS"), dos::OpenMode::kReadShared), 0);
  char got[4];
  f.ReadBytes(got, 4);
  EXPECT_EQ(std::string(got, 4), "5678");
  f.Close();
  // A name the listing does not hold makes the path be looked at again.
  EXPECT_EQ(f.TryOpen(P("AREA/NEW.BBS"), dos::OpenMode::kReadShared), 3);
}

// Open to read and write, exclusive: others are kept out as by a
// write-only open; a read sees what was written before it, still buffered
// or not; the file ends where Truncate is called.
TEST_F(FileTest, ReadWriteExclusiveReadsWhatItWroteAndTruncates) {
  t.Write("LIST.BBS", "abcdefghijkl");
  dos::File f(4);
  f.Open(P("LIST.BBS"), dos::OpenMode::kReadWriteExclusive);
  dos::File other;
  EXPECT_EQ(other.TryOpen(P("LIST.BBS"), dos::OpenMode::kReadShared), 5);
  f.WriteRecord("ABCD");  // still in the buffer when the read comes
  char rec[4];
  f.ReadRecord(rec);
  EXPECT_EQ(std::string(rec, 4), "efgh");
  f.SeekRecord(0);
  f.ReadRecord(rec);
  EXPECT_EQ(std::string(rec, 4), "ABCD");
  f.SeekRecord(2);
  f.Truncate();
  EXPECT_EQ(f.Size(), 8u);
  EXPECT_EQ(t.Read("LIST.BBS"), "ABCDefgh");
  f.WriteRecord("mnop");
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
    dos::File f;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.TryOpenWhileLocked(P(name), dos::OpenMode::kWriteExclusive, 0, 10), 5);
    EXPECT_FALSE(f.LockedOut());
    if (std::string(name) != "READONLY") {
      EXPECT_EQ(f.TryOpen(P(name), dos::OpenMode::kReadShared), 5);
      EXPECT_EQ(f.TryCreate(P(name)), 5);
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
    dos::File holder;
    if (holder.TryOpen(P("SHARED.DAT"), dos::OpenMode::kWriteExclusive) != 0) _exit(1);
    [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
    sleep(30);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  dos::File f;
  EXPECT_EQ(f.TryOpen(P("SHARED.DAT"), dos::OpenMode::kReadShared), 5);
  EXPECT_TRUE(f.LockedOut());
  EXPECT_EQ(f.TryOpen(P("SHARED.DAT"), dos::OpenMode::kWriteExclusive), 5);
  EXPECT_EQ(f.TryCreate(P("SHARED.DAT")), 5);
  EXPECT_EQ(t.Read("SHARED.DAT"), "data");  // a denied create truncates nothing
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(f.TryOpen(P("SHARED.DAT"), dos::OpenMode::kWriteExclusive), 0);
  f.Close();

  // Readers share; a writer is kept out while they read.
  dos::File r1, r2, w;
  ASSERT_EQ(r1.TryOpen(P("SHARED.DAT"), dos::OpenMode::kReadShared), 0);
  EXPECT_EQ(r2.TryOpen(P("SHARED.DAT"), dos::OpenMode::kReadCompat), 0);
  EXPECT_EQ(w.TryOpen(P("SHARED.DAT"), dos::OpenMode::kWriteExclusive), 5);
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
    dos::File f(128);
    f.Create(path);
    char record[128] = {};
    for (int i = 0; i < 100; ++i) f.WriteRecord(record);
    f.Close();
  };
  EXPECT_EXIT(write_until_full(), ::testing::ExitedWithCode(101), "Runtime error 101 at write .*BIG.DAT\\.");
  EXPECT_EQ(t.Size("BIG.DAT"), 7u * 128);
}

// Buffered bytes of the text go to disk before the header that points at them.
TEST_F(FileTest, FlushFirstOrdersTheWrites) {
  dos::File text, header;
  text.Create(P("T.BBS"));
  header.Create(P("H.BBS"));
  header.FlushFirst(&text);
  text.WriteBytes("hello", 5);
  header.WriteBytes("h", 1);
  header.Flush();
  EXPECT_EQ(t.Read("T.BBS"), "hello");
  EXPECT_EQ(t.Read("H.BBS"), "h");
  text.Close();
  header.Close();
}

}  // namespace
