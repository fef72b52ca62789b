// Every file operation of a user base conversion failed in turn: the run
// must end with that failure's run-time error (or, for the search for the
// source, the not-found line), never with success and never with a crash.
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

struct Conversion {
  const char* program;
  const char* source;     // below the tree's root
  harness::Bytes record;  // one source record, written three times
  const char* parameter;  // below the tree's root
};
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.program; }

harness::Bytes RbbsRecord() {
  harness::Bytes record(128, ' ');
  harness::PutChars(record, 0, "SYSOP");
  return record;
}

harness::Bytes SpitfireRecord() {
  harness::Bytes record(315, '\0');
  harness::PutText(record, 0, "SYSOP");
  return record;
}

// The trace of a run: "operation path" per file operation, in order.
std::vector<std::string> Operations(const std::string& trace_file) {
  std::vector<std::string> operations;
  std::ifstream trace(trace_file);
  for (std::string line; std::getline(trace, line);) operations.push_back(line.substr(line.find(' ') + 1));
  return operations;
}

bool IsStartUp(const std::string& operation) { return operation.find("CONFIG.") != std::string::npos; }

std::vector<std::string> WithoutStartUp(std::vector<std::string> operations) {
  std::erase_if(operations, IsStartUp);
  return operations;
}

class UserBaseFaults : public ::testing::TestWithParam<Conversion> {};

TEST_P(UserBaseFaults, EveryFailedOperationEndsTheRunWithItsError) {
  const Conversion& c = GetParam();
  harness::Installation qlx;
  harness::Bytes source;
  for (int i = 0; i < 3; ++i) source += c.record;
  qlx.tree.Write(c.source, source);
  qlx.WriteConfig();
  harness::RunOptions options = qlx.Options();
  const std::vector<std::string> args = {qlx.tree.path(c.parameter)};

  options.env["QLX_FAULT_TRACE"] = qlx.tree.path("trace.txt");
  harness::RunResult clean = harness::Run(c.program, args, options);
  ASSERT_EQ(clean.exit_code, 0) << clean;
  size_t users = 0;
  for (size_t at = clean.out.find("SYSOP"); at != std::string::npos; at = clean.out.find("SYSOP", at + 1)) ++users;
  ASSERT_EQ(users, 3u) << clean;
  const std::vector<std::string> operations = Operations(qlx.tree.path("trace.txt"));
  options.env.erase("QLX_FAULT_TRACE");

  for (size_t n = 1; n <= operations.size(); ++n) {
    const std::string& op = operations[n - 1];
    if (IsStartUp(op)) continue;  // tested with the start-up
    SCOPED_TRACE(op);
    options.env["QLX_FAULT_AT"] = std::to_string(n);
    harness::RunResult r = harness::Run(c.program, args, options);
    ASSERT_FALSE(r.timed_out);
    if (op.rfind("search ", 0) == 0) {
      EXPECT_EQ(r.exit_code, 0) << r;
      EXPECT_NE(r.out.find(op.substr(7) + "\n"), std::string::npos) << r;
    } else {
      EXPECT_EQ(r.exit_code, 5) << r;
      // The tree's names are spelled as stored: the Linux path differs only
      // by its separators, and is left out where it does not.
      const std::string path = op.substr(op.find(' ') + 1);
      std::string linux_path = path;
      for (char& ch : linux_path)
        if (ch == '\\') ch = '/';
      const std::string where = linux_path == path ? "" : " (" + linux_path + ")";
      EXPECT_EQ(r.err, "Runtime error 5 at " + op + where + ".\n") << r;
    }
  }
}

// The files are created and closed in a fixed order, the source before any
// target: what another program sees of a run that ends early depends on it.
TEST(UserBaseOrder, FilesAreOpenedWrittenAndClosedInOrder) {
  harness::Installation qlx;
  qlx.tree.Write("RBBS/USERS.DEF", RbbsRecord());
  qlx.tree.Write("SF/SFUSERS.DAT", SpitfireRecord());
  qlx.WriteConfig();
  harness::RunOptions options = qlx.Options();
  options.env["QLX_FAULT_TRACE"] = qlx.tree.path("trace.txt");
  const std::string users = qlx.config.user_base_path;

  const std::string rbbs = qlx.tree.path("RBBS/USERS.DEF");
  ASSERT_EQ(harness::Run("kolvaru", {rbbs}, options).exit_code, 0);
  EXPECT_EQ(WithoutStartUp(Operations(qlx.tree.path("trace.txt"))), (std::vector<std::string>{
                            "open " + rbbs, "create " + users + "LASTCOMB.BBS", "close " + users + "LASTCOMB.BBS",
                            "create " + users + "USERSEXT.BBS", "create " + users + "USERS.BBS", "read " + rbbs,
                            "write " + users + "USERS.BBS", "write " + users + "USERSEXT.BBS", "close " + rbbs,
                            "close " + users + "USERS.BBS", "close " + users + "USERSEXT.BBS"}));

  const std::string sf = qlx.tree.path("SF") + "\\SFUSERS.DAT";
  ASSERT_EQ(harness::Run("vambelu", {qlx.tree.path("SF")}, options).exit_code, 0);
  EXPECT_EQ(WithoutStartUp(Operations(qlx.tree.path("trace.txt"))), (std::vector<std::string>{
                            "search " + sf, "open " + sf, "create " + users + "USERS.BBS",
                            "create " + users + "USERSEXT.BBS", "read " + sf, "write " + users + "USERS.BBS",
                            "write " + users + "USERSEXT.BBS", "close " + users + "USERS.BBS",
                            "close " + users + "USERSEXT.BBS", "close " + sf}));
}

INSTANTIATE_TEST_SUITE_P(Converters, UserBaseFaults,
                         ::testing::Values(Conversion{"kolvaru", "RBBS/USERS.DEF", RbbsRecord(), "RBBS/USERS.DEF"},
                                           Conversion{"vambelu", "SF/SFUSERS.DAT", SpitfireRecord(), "SF"}),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
