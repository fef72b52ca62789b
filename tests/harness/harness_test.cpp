// The harness's own faults would show up as false results in every
// end-to-end test, so its process handling and encoders are checked here
// against a small probe program.
#include "tests/harness/harness.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace harness {
namespace {

// The name has no '/', so Run looks it up through ProgramPath among the built programs.
const std::string kProbe = "harness_probe";

RunResult Probe(const std::vector<std::string>& args, RunOptions options = {}) {
  return Run(kProbe, args, options);
}

// One probe run and what it must yield. A run ended by a signal has exit_code -1 and the signal's
// number; a normal exit has signal 0.
struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::string out, err;
  int exit_code, signal;
};

TEST(Run, CapturesOutputsExitCodeAndSignal) {
  // In the second case the probe prints all its arguments at "args" and then walks on over the
  // other three, which match no verb and do nothing. In the third, "before" arrives because the
  // probe flushes after each "out", and "after" is missing because signal 15 ends the process
  // first.
  const RunCase cases[] = {
      {"both streams and a code", {"out=hello", "err=oops", "exit=7"}, "hello\n", "oops\n", 7, 0},
      {"arguments verbatim",
       {"args", "two words", "", "\xFE"},
       "[args]\n[two words]\n[]\n[\xFE]\n",
       "",
       0,
       0},
      {"killed by a signal", {"out=before", "signal=15", "out=after"}, "before\n", "", -1, SIGTERM},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = Probe(c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_FALSE(r.timed_out);
  }
}

TEST(Run, EnvironmentIsExactlyTheGivenOnePlusPath) {
  TempTree tree;
  RunOptions options;
  options.env = {{"QLX", "/srv/qlx"}, {"TASK", "3"}};
  // The probe answers "cwd" with getcwd, which gives a path free of symbolic links, so the
  // comparison below also needs root() to be such a path.
  options.cwd = tree.root();
  RunResult r = Probe({"env", "cwd"}, options);
  EXPECT_EQ(r.out,
            "PATH=" + std::string(std::getenv("PATH")) + "\nQLX=/srv/qlx\nTASK=3\n" + tree.root() + "\n");

  // A PATH in the given map takes the place of the inherited one, so a single PATH entry is left.
  options.env = {{"PATH", "/bin"}};
  EXPECT_EQ(Probe({"env"}, options).out, "PATH=/bin\n");
}

TEST(Run, FeedsStdinAndClosesIt) {
  RunOptions options;
  options.stdin_text = std::string("line 1\r\nline 2\x1A\0tail", 20);
  EXPECT_EQ(Probe({"stdin"}, options).out, options.stdin_text);
  RunResult none = Probe({"stdin", "exit=4"});  // must see the end at once, not hang
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.exit_code, 4);
}

TEST(Run, LargeOutputsWhileStdinIsPendingDoNotBlock) {
  RunOptions options;
  // The probe writes 4 MiB to each output before it reads any of this 1 MiB. A harness that fed
  // all of stdin first and read the outputs later would hang, as both sides would wait on full
  // pipes. The echo then brings stdout to 5 MiB.
  options.stdin_text = std::string(1 << 20, 'i');
  RunResult r = Probe({"big=4194304", "stdin"}, options);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.out.size(), (4u << 20) + (1u << 20));
  EXPECT_EQ(r.err.size(), 4u << 20);
  EXPECT_EQ(r.exit_code, 0);
}

TEST(Run, TimeoutKillsTheProgram) {
  RunOptions options;
  options.timeout_seconds = 1;
  auto start = std::chrono::steady_clock::now();
  RunResult r = Probe({"out=started", "sleep=30"}, options);
  // The bound lies between the timeout of 1 second and the probe's sleep of 30, so it fails if Run
  // waits for the program to end by itself.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(r.timed_out);
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(r.exit_code, -1);
  // What was written before the kill must still be in the result.
  EXPECT_EQ(r.out, "started\n");
}

TEST(Run, ProgramThatCannotStartFailsTheTest) {
  // Run is qualified because the test body is a member of a class derived from testing::Test,
  // whose own Run() would be found first.
  EXPECT_NONFATAL_FAILURE(harness::Run("/nonexistent/program", {}, {}), "cannot execute");
  RunOptions options;
  options.cwd = "/nonexistent/directory";
  EXPECT_NONFATAL_FAILURE(Probe({}, options), "cannot enter the working directory");
}

TEST(Config, EncodesEveryFieldAtItsOffsetAndZeroElsewhere) {
  Config config;
  config.version_text = "2.50";
  config.menu_path = "C:\\QLX\\MENUS\\";
  config.message_path = "C:\\QLX\\MSGS\\";
  config.file_base_path = "C:\\QLX\\FILES\\";
  config.user_base_path = std::string(70, 'U');  // keeps 60
  config.snow_check = true;
  config.default_user_flags[0] = 0x81;
  config.default_user_flags[3] = 0x18;
  config.default_ext30 = 0x1234;
  config.default_ext60 = 0xABCD;
  config.default_ext105[0] = 0x11;
  config.default_ext105[4] = 0x55;
  Bytes b = config.Encode();
  ASSERT_EQ(b.size(), 6144u);

  // The expected record is laid out by hand with literal offsets, so it shares nothing with
  // Encode. Each text is its length byte and then its characters: "C:\QLX\MENUS\" has 13, hence
  // 0x0D. The length stands in a literal of its own because a hex escape would swallow a following
  // digit such as the 2 of "2.50" or the C of "C:".
  Bytes expected(6144, '\0');
  auto put = [&](size_t at, std::string_view bytes) { expected.replace(at, bytes.size(), bytes); };
  put(0,
      "\x04"
      "2.50");
  put(208,
      "\x0D"
      "C:\\QLX\\MENUS\\");
  put(452,
      "\x0C"
      "C:\\QLX\\MSGS\\");
  put(513,
      "\x0D"
      "C:\\QLX\\FILES\\");
  put(757, "\x3C" + std::string(60, 'U'));
  put(1632, "\x01");
  // The explicit length keeps the two zero flags in the middle, which would end a C string.
  put(2824, std::string("\x81\0\0\x18", 4));
  put(2856, "\x34\x12");
  put(4001, "\xCD\xAB");
  put(4292, "\x11");
  put(4296, "\x55");
  // Going byte by byte with ASSERT stops at the first difference and names its offset instead of
  // printing two whole records.
  for (size_t i = 0; i < b.size(); ++i) {
    ASSERT_EQ(static_cast<unsigned char>(b[i]), static_cast<unsigned char>(expected[i])) << "offset " << i;
  }

  // A smaller size cuts the same record off, and a larger one adds zeros: 7000 - 6144 = 856.
  config.size = 100;
  EXPECT_EQ(config.Encode(), expected.substr(0, 100));
  config.size = 7000;
  EXPECT_EQ(config.Encode(), expected + std::string(856, '\0'));
}

TEST(Records, SplitsWholeRecordsAndFailsOnAPartialOne) {
  EXPECT_EQ(Records("abcdef", 3), (std::vector<Bytes>{"abc", "def"}));
  EXPECT_NONFATAL_FAILURE(Records("abcdefg", 3), "no whole number");
  EXPECT_NONFATAL_FAILURE(U16("a", 0), "offset 0");
  Bytes b;
  // Writing at offset 2 of an empty string first fills bytes 0 and 1 with zeros. The text then
  // adds its length 2 and two characters, which makes 7 bytes in all.
  PutU16(b, 2, 0xFFFE);
  PutText(b, 4, "ab");
  EXPECT_EQ(b, std::string("\0\0\xFE\xFF\x02"
                           "ab",
                           7));
  EXPECT_EQ(I16(b, 2), -2);
  EXPECT_EQ(CountedText(b, 4), "ab");
}

TEST(TempTree, RemovesEverythingEvenReadOnlyParts) {
  // Declared outside the block so that the path outlives the tree and can be looked up after the
  // destructor has run.
  std::string root;
  {
    TempTree tree;
    root = tree.root();
    tree.Write("A/B/FILE.BBS", "data");
    tree.SetReadOnly("A/B/FILE.BBS");
    // Deleting an entry needs write permission on the directory that holds it, so for an ordinary
    // user a plain recursive delete would be refused here.
    tree.SetReadOnly("A/B");
    tree.SetReadOnly("A");
    EXPECT_EQ(tree.List("A"), std::vector<std::string>{"B"});
  }
  struct stat st;
  EXPECT_NE(stat(root.c_str(), &st), 0);
}

TEST(TempTree, SnapshotHoldsBytesAndModificationTimes) {
  TempTree tree;
  tree.Write("SRC/FILES.BBS", "one");
  tree.Write("TOP.DAT", "two");
  tree.SetMtime("SRC/FILES.BBS", 1995, 6, 15, 10, 30, 2);
  std::tm tm{};
  tm.tm_year = 95, tm.tm_mon = 5, tm.tm_mday = 15, tm.tm_hour = 10, tm.tm_min = 30, tm.tm_sec = 2;
  // Lets mktime decide on daylight saving time, since SetMtime takes local time. tm counts years
  // from 1900 and months from 0, so 95 and 5 are June 1995.
  tm.tm_isdst = -1;
  auto snapshot = tree.Snapshot();
  ASSERT_EQ(snapshot.size(), 2u);
  EXPECT_EQ(snapshot["SRC/FILES.BBS"],
            std::make_pair(Bytes("one"), int64_t{std::mktime(&tm)} * 1'000'000'000));
  EXPECT_EQ(snapshot["TOP.DAT"].first, "two");
  // Keys stay relative to the root even when a subdirectory is asked for.
  EXPECT_EQ(tree.Snapshot("SRC").count("SRC/FILES.BBS"), 1u);
}

TEST(Installation, PreparesTheTreeConfigurationAndRun) {
  Installation with;
  for (const char* dir : {"QLX/MENUS", "QLX/MSGS", "QLX/FILES", "QLX/USERS"}) {
    EXPECT_TRUE(with.tree.Exists(dir)) << dir;
  }
  EXPECT_EQ(with.config.file_base_path, with.tree.root() + "/QLX/FILES\\");
  RunResult r = with.Run(kProbe, {"env", "cwd", "stdin"}, "typed\n");
  EXPECT_EQ(r.out, "PATH=" + std::string(std::getenv("PATH")) + "\nQLX=" + with.tree.root() + "/QLX\n" +
                       with.tree.root() + "\ntyped\n");
  Bytes config = with.tree.Read("QLX/CONFIG.QLX");
  ASSERT_EQ(config.size(), 6144u);
  // The field holds 60 characters and "/QLX/USERS\" takes 11, so this comparison needs a root of
  // at most 49.
  EXPECT_EQ(CountedText(config, 757), with.tree.root() + "/QLX/USERS\\");

  Installation without(false);
  // QLX is still empty here, which shows that CONFIG.QLX is written by Run or WriteConfig and not
  // by the constructor.
  EXPECT_EQ(without.tree.List("QLX"), std::vector<std::string>{});
  EXPECT_EQ(without.config.menu_path, without.tree.root() + "/QLX/MENUS\\");
}

// Every run checks that the sources kept their bytes and time stamps; the
// target folders and the system folder's target files may change.
TEST(Installation, ARunThatChangesASourceFailsTheTest) {
  const struct {
    std::string verb;
    std::string file;
    std::string failure;  // empty: the run may change the file
  } cases[] = {
      {"append", "RBBS/USERS.DEF", "changed the bytes of the source RBBS/USERS.DEF"},
      {"touch", "RBBS/USERS.DEF", "changed the modification time of the source RBBS/USERS.DEF"},
      {"append", "QLX/CONFIG.QLX", "changed the bytes of the source QLX/CONFIG.QLX"},
      {"append", "QLX/FILES/AREA1/FILE001.BBS", ""},
      {"append", "QLX/USERS/USERS.BBS", ""},
      {"append", "QLX/FILES.QLX", ""},
      {"append", "QLX/MESSAGES.QLX", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.verb + " " + c.file);
    Installation qlx;
    qlx.tree.Write("RBBS/USERS.DEF", "user");
    qlx.tree.Write(c.file, "old");
    // An old time makes sure that "touch", which sets the present time, leaves a visible
    // difference however fast the run is.
    qlx.tree.SetMtime(c.file, 2001, 2, 3);
    if (c.failure.empty()) {
      EXPECT_EQ(qlx.Run(kProbe, {c.verb + "=" + c.file}).exit_code, 0);
    } else {
      // The macro accepts exactly one failure. An append changes the modification time as well as
      // the bytes, so the check must report such a file once, for its bytes.
      EXPECT_NONFATAL_FAILURE(qlx.Run(kProbe, {c.verb + "=" + c.file}), c.failure);
      qlx.check_sources = false;  // a test that means to change a source
      EXPECT_EQ(qlx.Run(kProbe, {c.verb + "=" + c.file}).exit_code, 0);
    }
  }
}

TEST(Installation, RemovingASourceFailsTheTest) {
  Installation qlx;
  qlx.tree.Write("SRC/MSGHDR.BBS", "header");
  EXPECT_NONFATAL_FAILURE(qlx.Run("/bin/rm", {qlx.tree.path("SRC/MSGHDR.BBS")}),
                          "removed the source SRC/MSGHDR.BBS");
}

TEST(Packed, PacksValidDatesOfTheRange) {
  // The packed value is (year - 1980) * 512 + (month - 1) * 32 + (day - 1). For 29 February 1992
  // that is 0x1800 + 0x20 + 0x1C = 0x183C. The last valid date gives 0xFF7E, so 0xFFFF is free to
  // mark a date that does not exist or lies outside 1980 to 2107.
  const struct {
    int y, m, d;
    uint16_t packed;
  } cases[] = {
      {1980, 1, 1, 0},       {2107, 12, 31, 0xFF7E}, {1979, 12, 31, 0xFFFF},
      {2108, 1, 1, 0xFFFF},  {1992, 2, 29, 0x183C},  {1993, 2, 29, 0xFFFF},
      {1994, 4, 31, 0xFFFF}, {1994, 13, 1, 0xFFFF},  {1994, 1, 0, 0xFFFF},
  };
  for (const auto& c : cases) EXPECT_EQ(Packed(c.y, c.m, c.d), c.packed) << c.y << "-" << c.m << "-" << c.d;
}

}  // namespace
}  // namespace harness
