#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/harness/harness.h"

namespace {

// Every file operation of the start-up failed in turn: the run ends with
// the handled message or the run-time error of that failure, never with
// success and never with a crash.
TEST(FaultInjection, EveryStartUpOperationFailedOnce) {
  harness::Installation inst;
  inst.WriteConfig();
  harness::RunOptions o = inst.Options();
  o.env["QLX_FAULT_TRACE"] = inst.tree.path("trace.txt");
  harness::RunResult clean = harness::Run("startup_probe", {}, o);
  ASSERT_EQ(clean.exit_code, 0) << clean;
  std::ifstream trace(inst.tree.path("trace.txt"));
  std::vector<std::string> ops;
  for (std::string line; std::getline(trace, line);) ops.push_back(line);
  ASSERT_GE(ops.size(), 4u);  // searches, open, read, close

  o.env.erase("QLX_FAULT_TRACE");
  for (size_t n = 1; n <= ops.size(); ++n) {
    o.env["QLX_FAULT_AT"] = std::to_string(n);
    o.env["QLX_FAULT_ERROR"] = "5";
    harness::RunResult r = harness::Run("startup_probe", {}, o);
    const std::string& op = ops[n - 1];
    EXPECT_FALSE(r.timed_out) << op;
    EXPECT_GE(r.exit_code, 0) << op << '\n' << r;  // no crash
    if (op.find(" search ") != std::string::npos) {
      // A failed search only makes a candidate look absent.
      EXPECT_TRUE(r.exit_code == 0 || r.out.find("CONFIG.QLX not found") != std::string::npos) << op << '\n' << r;
    } else if (op.find(" open ") != std::string::npos) {
      EXPECT_EQ(r.exit_code, 0) << op << '\n' << r;  // a denied open is waited out
    } else {
      EXPECT_EQ(r.exit_code, 5) << op << '\n' << r;
      EXPECT_NE(r.err.find("Runtime error 5 at "), std::string::npos) << op << '\n' << r;
    }
  }
}

}  // namespace
