/*
 * Runs startup_probe against prepared installations and checks what the common start-up settles:
 * the system path, the node number, which configuration is read, and how an absent, short, locked
 * or unopenable one ends the run. Apart from the check of configuration names, the tests build an
 * Installation, change its environment or tree, and judge the run by its output and exit code.
 * Field picks single values out of the probe's Name=value lines. Files and variables have to be in
 * place before harness::Run, since the run is over when that call returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <functional>

#include "common/installation.h"
#include "platform/file.h"
#include "platform/upcase.h"
#include "tests/harness/harness.h"

namespace {

using harness::Installation;
using harness::RunResult;

std::string Field(const std::string& out, const std::string& name) {
  size_t p = out.find(name + "=");
  if (p == std::string::npos) return "<none>";
  size_t e = out.find('\n', p);
  return out.substr(p + name.size() + 1, e - p - name.size() - 1);
}

// The names a node's configuration has, as the start-up looks for them:
// a tool that lists a system folder counts no other file as a node's.
TEST(StartUp, NodeConfigurationNames) {
  struct Case {
    const char* name;
    std::optional<uint8_t> node;
  };
  // The number must be 1 to 250 and written without leading zeros, so CONFIG.007 is no second name
  // for CONFIG.7. 251 would still fit the uint8_t: it is the range that refuses it.
  const Case cases[] = {
      {"CONFIG.1", 1},
      {"CONFIG.250", 250},
      {"CONFIG.QLX", std::nullopt},
      {"CONFIG.251", std::nullopt},
      {"CONFIG.0", std::nullopt},
      {"CONFIG.007", std::nullopt},
      {"CONFIG.", std::nullopt},
      {"CONFIGX.1", std::nullopt},
      {"CONFIG1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(qlx::NodeOfConfigName(c.name), c.node) << c.name;
}

TEST(StartUp, SystemPathFromQlxOrTheCurrentDirectory) {
  Installation inst;
  inst.WriteConfig();
  harness::RunOptions o = inst.Options();
  std::string sys = inst.system_dir();

  RunResult r = harness::Run("startup_probe", {}, o);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(Field(r.out, "SystemPath"), dos::UpCase(sys) + "\\");
  EXPECT_EQ(Field(r.out, "VersionText"), "1.00");

  o.env["QLX"] = sys + "/  ";  // lower case with trailing blanks
  r = harness::Run("startup_probe", {}, o);
  // Only the blanks are cut from QLX. The slash stays and the backslash is added all the same, so
  // the path ends in both.
  EXPECT_EQ(Field(r.out, "SystemPath"), dos::UpCase(sys) + "/\\");
  EXPECT_EQ(r.exit_code, 0);

  // Unset or empty: the current directory, where CONFIG.QLX is found too.
  for (bool set_empty : {false, true}) {
    harness::RunOptions here = o;
    here.env.erase("QLX");
    if (set_empty) here.env["QLX"] = "";
    // With QLX unset or empty, the path expected below is this folder spelled out in full, not a
    // relative one.
    here.cwd = sys;
    r = harness::Run("startup_probe", {}, here);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(Field(r.out, "SystemPath"), dos::UpCase(sys) + "\\");
  }
}

// The switch beats TASK, counts in either letter case and even inside an argument (D:\X-N2), and
// the first one wins. Text that is no number gives node 1, not TASK's node, but a bare -N leaves
// TASK in force. Values are held to 1 to 250, and $A is read as hexadecimal 10.
TEST(StartUp, NodeNumberFromTaskAndTheSwitch) {
  Installation inst;
  inst.WriteConfig();
  struct Case {
    const char* task;  // nullptr: unset
    std::vector<std::string> args;
    const char* node;
  } cases[] = {
      {nullptr, {}, "1"},
      {"7", {}, "7"},
      {"7", {"-n3"}, "3"},
      {nullptr, {"D:\\X-N2"}, "2"},
      {"7", {"-Nxyz"}, "1"},
      {"0", {}, "1"},
      {"abc", {}, "1"},
      {"251", {}, "250"},
      {nullptr, {"-N999"}, "250"},
      {"-5", {}, "1"},
      {"$A", {}, "10"},
      {nullptr, {"-N0"}, "1"},
      {"7", {"-N"}, "7"},
      {"7", {"a", "-n4", "-n5"}, "4"},
  };
  for (const Case& c : cases) {
    harness::RunOptions o = inst.Options();
    // A null task must not reach the assignment, since a std::string cannot be made from a null
    // pointer.
    if (c.task) o.env["TASK"] = c.task;
    RunResult r = harness::Run("startup_probe", c.args, o);
    EXPECT_EQ(Field(r.out, "NodeNumber"), c.node)
        << (c.task ? c.task : "-") << ' ' << testing::PrintToString(c.args);
  }
}

// Each of the three configurations carries its own version text, so VersionText tells which one
// was read: the node's file in the system folder, then CONFIG.QLX in the current directory, then
// the one in the system folder.
TEST(StartUp, FindsTheNodesConfigurationFirst) {
  Installation inst;
  inst.WriteConfig();
  harness::Config node = inst.config;
  node.version_text = "node seven";
  inst.tree.Write("QLX/CONFIG.7", node.Encode());
  harness::Config here = inst.config;
  here.version_text = "current directory";
  inst.tree.Write("CONFIG.QLX", here.Encode());

  harness::RunOptions o = inst.Options();
  o.env["TASK"] = "7";
  EXPECT_EQ(Field(harness::Run("startup_probe", {}, o).out, "VersionText"), "node seven");
  o.env["TASK"] = "3";  // no CONFIG.3: the current directory's CONFIG.QLX
  EXPECT_EQ(Field(harness::Run("startup_probe", {}, o).out, "VersionText"), "current directory");
  inst.tree.Write("CONFIG.QLX", "");
  std::remove(inst.tree.path("CONFIG.QLX").c_str());
  EXPECT_EQ(Field(harness::Run("startup_probe", {}, o).out, "VersionText"), "1.00");
}

TEST(StartUp, MissingConfigurationMessages) {
  Installation inst;
  harness::RunOptions o = inst.Options();
  RunResult r = harness::Run("startup_probe", {}, o);  // no CONFIG.QLX written
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\u25A0 CONFIG.QLX not found\n\u25A0 Use CONFIG.EXE to Create it\n");

  o.env["QLX"] = inst.tree.path("NOWHERE");
  r = harness::Run("startup_probe", {}, o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "\u25A0 System Path Invalid.\n\u25A0 Please Change QLX Environment Variable.\n");
}

// 6144 bytes are needed and more are ignored. One byte less is a read error, and so is an empty
// file: it counts as found, not as absent.
TEST(StartUp, ConfigurationSize) {
  Installation inst;
  struct Case {
    size_t size;
    int exit_code;
  } cases[] = {{6144, 0}, {6143, 100}, {7000, 0}, {0, 100}};
  for (const Case& c : cases) {
    inst.config.size = c.size;
    RunResult r = inst.Run("startup_probe", {});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.size;
    if (c.exit_code == 100) {
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find("Runtime error 100 at read "), std::string::npos) << r.err;
    }
  }
}

// Past two seconds of waiting the operator is told, once, what for.
TEST(StartUp, WaitsWhileAnotherProcessHoldsTheConfiguration) {
  Installation inst;
  inst.WriteConfig();
  std::string config = inst.tree.path("QLX/CONFIG.QLX");
  // One time on each side of the two seconds after which the notice is due.
  for (int held_ms : {1200, 3200}) {
    SCOPED_TRACE(held_ms);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
      // The child keeps the file open in f until _exit, which ends it without running the test
      // program's own exit handlers.
      dos::ByteWriter f;
      if (f.TryOpen(config) != 0) _exit(1);
      [[maybe_unused]] ssize_t n = write(ready[1], "x", 1);
      usleep(static_cast<useconds_t>(held_ms) * 1000);
      _exit(0);
    }
    char c;
    // The byte is sent after the child has opened the file, so the probe cannot start before the
    // file is held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    close(ready[1]);
    auto start = std::chrono::steady_clock::now();
    RunResult r = harness::Run("startup_probe", {}, inst.Options());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(r.exit_code, 0) << r;
    // The child's sleep may begin a little before the clock is started; the tenth of a second
    // allows for that. 1200 ms must therefore show as at least 1.1 s.
    EXPECT_GE(seconds, held_ms / 1000.0 - 0.1);
    EXPECT_EQ(Field(r.out, "VersionText"), "1.00");
    const std::string said = "Waiting for " + dos::UpCase(inst.system_dir()) + "\\CONFIG.QLX (" + config +
                             "): another program holds it locked.\n";
    EXPECT_EQ(r.err, held_ms < 2000 ? "" : said);
  }
}

// Only a lock is waited out: any other reason the file cannot be opened
// ends the start-up at once. The name cut back to the system folder by the
// 255 characters of a text names no file at all.
TEST(StartUp, AConfigurationThatCannotBeOpenedEndsTheRun) {
  struct Case {
    const char* what;
    std::function<void(harness::TempTree&, const std::string&)> make;  // at the file's POSIX path
  } cases[] = {
      {"a FIFO", [](harness::TempTree&, const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
      {"a link to /dev/zero",
       [](harness::TempTree&, const std::string& p) { ASSERT_EQ(symlink("/dev/zero", p.c_str()), 0); }},
      {"a folder", [](harness::TempTree& t, const std::string&) { t.MakeDir("QLX/CONFIG.QLX"); }},
      {"unreadable",
       [](harness::TempTree& t, const std::string& p) {
         t.Write("QLX/CONFIG.QLX", harness::Config().Encode());
         ASSERT_EQ(chmod(p.c_str(), 0), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "unreadable" && harness::PermissionsBypassed())
      continue;  // root reads it anyway
    Installation inst;
    c.make(inst.tree, inst.tree.path("QLX/CONFIG.QLX"));
    harness::RunOptions o = inst.Options();
    // Opening a FIFO can block and /dev/zero has no end, so a limit turns a hang into a failed
    // expectation.
    o.timeout_seconds = 5;
    RunResult r = harness::Run("startup_probe", {}, o);
    EXPECT_FALSE(r.timed_out) << r;
    if (r.timed_out) continue;
    EXPECT_EQ(r.exit_code, 5) << r;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Runtime error 5 at open " + dos::UpCase(inst.system_dir()) + "\\CONFIG.QLX (" +
                         inst.system_dir() + "/CONFIG.QLX).\n");
  }

  // QLX of 254 characters: with its backslash the system path fills the
  // 255, and each name is cut back to it; of 255, to the folder's own path.
  for (size_t length : {254u, 255u}) {
    SCOPED_TRACE(length);
    Installation inst;
    std::string relative = "QLX";
    // Adds folders of at most 100 characters until the path has exactly the wanted length. From 40
    // characters towards 254 the names take 100, 100 and 11: 141, 242, 254. Room cannot wrap below
    // zero, because the loop runs only while the path is shorter than length.
    while (inst.tree.path(relative).size() < length) {
      size_t room = length - inst.tree.path(relative).size() - 1;  // after the slash
      relative += "/" + std::string(std::min<size_t>(room, 100), 'D');
    }
    ASSERT_EQ(inst.tree.path(relative).size(), length);
    // Both files really exist, so the "not found" expected below can come only from the names
    // being cut.
    inst.tree.Write(relative + "/CONFIG.QLX", harness::Config().Encode());
    inst.tree.Write(relative + "/CONFIG.1", harness::Config().Encode());
    harness::RunOptions o = inst.Options();
    o.env["QLX"] = inst.tree.path(relative);
    o.timeout_seconds = 5;
    RunResult r = harness::Run("startup_probe", {}, o);
    EXPECT_FALSE(r.timed_out) << r;
    if (r.timed_out) continue;
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_EQ(r.out, "\u25A0 CONFIG.QLX not found\n\u25A0 Use CONFIG.EXE to Create it\n");
    EXPECT_NE(r.err.find(": CONFIG.QLX not found: the system path leaves no room for the file's name"),
              std::string::npos)
        << r;
  }
}

}  // namespace
