// A FIFO or a device in place of a source or a target, end to end, over
// the fixtures of the fault sweep: such an entry would block an open for
// ever or never end; the run ends at once with error 5 and leaves every
// other file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/sweep/sweep.h"

namespace sweep {
namespace {

using harness::Installation;

const Program& Find(const std::string& name) {
  for (const Program& p : Programs())
    if (p.name == name) return p;
  ADD_FAILURE() << "no program " << name;
  return Programs().front();
}

enum class Kind { kFifo, kEndlessDevice };

std::string KindName(Kind kind) { return kind == Kind::kFifo ? "FIFO" : "link to /dev/zero"; }

// Puts the special file in the place of `relative` (whatever stood there).
void Replace(harness::TempTree& tree, const std::string& relative, Kind kind) {
  std::string path = tree.path(relative);
  size_t slash = relative.rfind('/');
  if (slash != std::string::npos) tree.MakeDir(relative.substr(0, slash));
  ::unlink(path.c_str());
  int made = kind == Kind::kFifo ? ::mkfifo(path.c_str(), 0666) : ::symlink("/dev/zero", path.c_str());
  ASSERT_EQ(made, 0) << path << ": " << std::strerror(errno);
}

bool IsFifo(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

struct Prepared {
  Installation install;
  harness::RunOptions options;
  std::vector<std::string> args;
};

void Prepare(const Program& p, Prepared& run) {
  p.build(run.install);
  run.install.WriteConfig();
  run.options = run.install.Options();
  for (const auto& [name, value] : p.env) {
    std::string v = value;
    if (!v.empty() && v[0] == '~') v = run.install.tree.root() + v.substr(1);
    run.options.env[name] = v;
  }
  run.options.stdin_text = p.stdin_text;
  run.options.timeout_seconds = 5;
  run.args = p.args(run.install);
}

std::string BaseName(const std::string& relative) { return relative.substr(relative.rfind('/') + 1); }

// The run-time error names the file: its path as the program spelt it ends
// in the name, before the Linux path in parentheses or the final full stop.
bool ErrorAt(const std::string& err, const std::string& name) {
  return err.rfind("Runtime error ", 0) == 0 &&
         (err.find(name + ".\n") != std::string::npos || err.find(name + " (") != std::string::npos);
}

// Each source every run of the program opens, relative to the tree's root.
const std::map<std::string, std::vector<std::string>> kSources = {
    {"kolvaru", {"RBBS/USERS.DEF"}},
    {"vambelu", {"SF/SFUSERS.DAT"}},
    {"demprif", {"RA/FILES.RA", "D/UTIL/FILES.BBS"}},
    {"hurmold", {"RBBS/LIDX.DEF", "RBBS/DIR.CAT"}},
    {"grintal", {"RBBS/MASTER.DIR"}},
    {"paxtile", {"DL/FILES.BBS"}},
    {"nebroft", {"DL/FILES.BBS"}},
    {"sulpade", {"SF/SFFILES.BBS"}},
    {"torsema", {"HUDSON/MSGHDR.BBS", "HUDSON/MSGTXT.BBS"}},
    {"jasprim", {"RA/MESSAGES.RA"}},
    {"wentiko", {"OLD/FILES.MNU", "OLD/MAIN.MNU"}},
};

TEST(SpecialFiles, AsASourceEndTheRunWithError5BeforeAnyTargetIsTouched) {
  for (const auto& [name, sources] : kSources) {
    for (const std::string& source : sources) {
      for (Kind kind : {Kind::kFifo, Kind::kEndlessDevice}) {
        SCOPED_TRACE(name + ", " + source + " a " + KindName(kind));
        Prepared run;
        Prepare(Find(name), run);
        Replace(run.install.tree, source, kind);
        auto before = run.install.tree.Snapshot();
        harness::RunResult r = harness::Run(name, run.args, run.options);
        EXPECT_FALSE(r.timed_out) << r;
        if (r.timed_out) continue;
        EXPECT_EQ(r.exit_code, 5) << r;
        EXPECT_EQ(r.err.rfind("Runtime error 5 at open ", 0), 0u) << r;
        EXPECT_TRUE(ErrorAt(r.err, BaseName(source))) << r;
        EXPECT_TRUE(run.install.tree.Snapshot() == before) << "a file changed";
      }
    }
  }
}

// The files a full run writes: new ones and changed ones.
std::vector<std::string> TargetsOf(const Program& p) {
  Prepared run;
  Prepare(p, run);
  auto before = run.install.tree.Snapshot();
  harness::RunResult r = harness::Run(p.name, run.args, run.options);
  EXPECT_EQ(r.exit_code, 0) << r;
  std::vector<std::string> targets;
  for (const auto& [file, state] : run.install.tree.Snapshot()) {
    auto old = before.find(file);
    if (old == before.end() || old->second != state) targets.push_back(file);
  }
  EXPECT_FALSE(targets.empty()) << p.name;
  return targets;
}

TEST(SpecialFiles, AsATargetEndTheRunAtOnceAndStayAsTheyAre) {
  for (const Program& p : Programs()) {
    for (const std::string& target : TargetsOf(p)) {
      SCOPED_TRACE(p.name + ", " + target + " a FIFO");
      Prepared run;
      Prepare(p, run);
      Replace(run.install.tree, target, Kind::kFifo);
      harness::RunResult r = harness::Run(p.name, run.args, run.options);
      EXPECT_FALSE(r.timed_out) << r;
      if (r.timed_out) continue;
      EXPECT_TRUE(IsFifo(run.install.tree.path(target)));
      // Either the program's own refusal of a target it cannot create, or
      // a run-time error: error 5 at that very file, or one that a file of
      // the same message area met first (a header file there, its text
      // file missing).
      const bool refused = r.out.find("Can Not Create " + BaseName(target)) != std::string::npos;
      const bool failed =
          r.exit_code > 0 && r.err.rfind("Runtime error " + std::to_string(r.exit_code) + " at ", 0) == 0;
      EXPECT_TRUE(refused || failed) << r;
      if (ErrorAt(r.err, BaseName(target))) {
        EXPECT_EQ(r.exit_code, 5) << r;
      }
    }
  }
}

}  // namespace
}  // namespace sweep
