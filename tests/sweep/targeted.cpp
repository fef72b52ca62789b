// Failures the sweep's own runs do not show: errors other than the ones
// each operation is failed with there, what a passed-over file leaves in
// a list, and the order of a run's operations. Each uses a program's row
// of the sweep, its fixture and its rules.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sweep/sweep.h"

namespace sweep {
namespace {

std::vector<std::string> Operations(const RunRecord& run) {
  std::vector<std::string> ops;
  for (const Operation& op : run.trace) {
    std::string path = op.path;
    if (path.rfind(run.root, 0) == 0) path.replace(0, run.root.size(), "~");
    ops.push_back(op.kind + " " + path);
  }
  return ops;
}

std::map<std::string, std::string> FailAt(long number) { return {{"QLX_FAULT_AT", std::to_string(number)}}; }

// ---- a path that is not found ----

struct PathNotFound {
  std::string program;
  std::vector<Rule> rules;  // how it meets error 3 where that differs from a denied access
};
void PrintTo(const PathNotFound& c, std::ostream* os) { *os << c.program; }

class NotFound : public ::testing::TestWithParam<PathNotFound> {};

// Only a denied access is waited out: an open that waits for the file to
// be free ends at once on any other error. The creation of a file list is
// tried again whatever the error.
TEST_P(NotFound, EndsTheRunUnlessTriedAgain) {
  Program program = ProgramNamed(GetParam().program);
  // The start-up takes a path not found for a system path that is not there.
  std::vector<Rule> rules = {
      {"search", "~/QLX/CONFIG.QLX", Refusal(std::string(harness::kBullet) + "System Path Invalid.", 1)},
      {"open", "~/QLX/CONFIG.QLX", RunTimeError()},
  };
  rules.insert(rules.end(), GetParam().rules.begin(), GetParam().rules.end());
  rules.insert(rules.end(), program.rules.begin(), program.rules.end());
  program.rules = rules;
  program.shards = 1;
  SweepProgram(program, {.shard = 0, .errors = {3}, .first_and_last = true});
}

INSTANTIATE_TEST_SUITE_P(
    FileBases, NotFound,
    ::testing::Values(PathNotFound{"hurmold", {{"open", "~/QLX/FILES.QLX", RunTimeError()}}},
                      PathNotFound{"grintal", {{"open", "~/QLX/FILES/*", RunTimeError()}}},
                      PathNotFound{"demprif", {}}),
    [](const auto& test) { return test.param.program; });

// ---- a listed file that cannot be looked up ----

// It is left out of the list, or kept as offline where the program keeps
// missing files; every other record is the full run's.
TEST(PassedOver, ListedFileIsLeftOutOrKeptOffline) {
  const struct {
    std::string program, list;
    bool keeps_missing;
  } cases[] = {{"paxtile", "QLX/FILES/AREA1/FILE001.BBS", false},
               {"nebroft", "QLX/FILES/AREA1/FILE003.BBS", true}};
  constexpr size_t kRecord = 110, kSizeOffset = 64;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const Program& program = ProgramNamed(c.program);
    const RunRecord full = RunOnce(program, {}, true);
    ASSERT_EQ(full.result.exit_code, 0) << full.result;
    const std::vector<Bytes> whole = harness::Records(full.after.at(c.list).first, kRecord);
    int searches = 0;
    for (const Operation& op : full.trace) {
      const std::string path = RulePath(op.path, full.root);
      if (op.kind != "search" || !Matches("~/DL/?.ZIP", path)) continue;
      SCOPED_TRACE(path);
      ++searches;
      const std::string name = path.substr(path.rfind('/') + 1);
      const RunRecord run =
          RunOnce(program, {{"QLX_FAULT_AT", std::to_string(op.number)}, {"QLX_FAULT_ERROR", "5"}}, false);
      ASSERT_EQ(run.result.exit_code, 0) << run.result;
      const std::vector<Bytes> now = harness::Records(run.after.at(c.list).first, kRecord);
      ASSERT_EQ(now.size(), whole.size() - (c.keeps_missing ? 0 : 1));
      for (size_t i = 0, j = 0; i < whole.size(); ++i) {
        const bool this_file = whole[i].substr(1, name.size()) == name;  // the name's length byte first
        if (this_file && !c.keeps_missing) continue;
        if (this_file) {
          EXPECT_EQ(now[j].substr(0, 13), whole[i].substr(0, 13)) << "record " << j;
          EXPECT_EQ(harness::U32(now[j], kSizeOffset), 0u) << "record " << j << ": not offline";
        } else {
          EXPECT_EQ(now[j], whole[i]) << "record " << j;
        }
        ++j;
      }
    }
    EXPECT_EQ(searches, 3);
  }
}

// ---- the order of the operations ----

// The files are created and closed in a fixed order, the source before any
// target: what another program sees of a run that ends early depends on it.
TEST(Order, UserBaseFilesAreOpenedWrittenAndClosedInOrder) {
  Program kolvaru = ProgramNamed("kolvaru");
  kolvaru.build = [](harness::Installation& install) {
    Bytes user(128, ' ');
    harness::PutChars(user, 0, "SYSOP");
    install.tree.Write("RBBS/USERS.DEF", user);
  };
  const std::string rbbs = "~/RBBS/USERS.DEF", users = "~/QLX/USERS\\";
  const RunRecord k = RunOnce(kolvaru, {}, true);
  ASSERT_EQ(k.result.exit_code, 0) << k.result;
  std::vector<std::string> ops = Operations(k);
  std::erase_if(ops, [](const std::string& op) { return op.find("CONFIG.") != std::string::npos; });
  EXPECT_EQ(ops, (std::vector<std::string>{
                     "open " + rbbs, "create " + users + "LASTCOMB.BBS", "close " + users + "LASTCOMB.BBS",
                     "create " + users + "USERSEXT.BBS", "create " + users + "USERS.BBS", "read " + rbbs,
                     "write " + users + "USERS.BBS", "write " + users + "USERSEXT.BBS", "close " + rbbs,
                     "close " + users + "USERS.BBS", "close " + users + "USERSEXT.BBS"}));

  Program vambelu = ProgramNamed("vambelu");
  vambelu.build = [](harness::Installation& install) {
    Bytes user(315, '\0');
    harness::PutText(user, 0, "SYSOP");
    install.tree.Write("SF/SFUSERS.DAT", user);
  };
  const std::string sf = "~/SF\\SFUSERS.DAT";
  const RunRecord v = RunOnce(vambelu, {}, true);
  ASSERT_EQ(v.result.exit_code, 0) << v.result;
  ops = Operations(v);
  std::erase_if(ops, [](const std::string& op) { return op.find("CONFIG.") != std::string::npos; });
  EXPECT_EQ(ops, (std::vector<std::string>{"search " + sf, "open " + sf, "create " + users + "USERS.BBS",
                                           "create " + users + "USERSEXT.BBS", "read " + sf,
                                           "write " + users + "USERS.BBS", "write " + users + "USERSEXT.BBS",
                                           "close " + users + "USERS.BBS", "close " + users + "USERSEXT.BBS",
                                           "close " + sf}));
}

// ---- the fault injection itself ----

// Without an error named, the failed operation meets a denied access.
TEST(FaultInjection, FailsWithDeniedAccessUnlessAnErrorIsNamed) {
  const Program& kolvaru = ProgramNamed("kolvaru");
  const RunRecord full = RunOnce(kolvaru, {}, true);
  ASSERT_EQ(full.result.exit_code, 0) << full.result;
  const auto write = std::find_if(full.trace.begin(), full.trace.end(),
                                  [](const Operation& op) { return op.kind == "write"; });
  ASSERT_NE(write, full.trace.end()) << "the full run's trace holds no write";
  const RunRecord run = RunOnce(kolvaru, FailAt(write->number), false);
  EXPECT_EQ(run.result.exit_code, 5) << run.result;
  EXPECT_EQ(RulePath(WithoutLinuxPath(run.result.err), run.root),
            "Runtime error 5 at write " + RulePath(write->path, full.root) + ".\n")
      << run.result;
}

}  // namespace
}  // namespace sweep
