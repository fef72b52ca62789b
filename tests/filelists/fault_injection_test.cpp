// Every file operation of a PAXTILE run failed in turn: the run ends with
// the run-time error of that failure, or, where a failed directory search
// only makes a name look absent, goes on; it never reports a finished
// conversion after a failed write and never crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// A fresh installation with three listed files, so that every run makes
// the same operations in the same order.
struct Area {
  Area() {
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) inst.tree.Write(std::string("DL/") + name, "x");
    inst.tree.Write("DL/FILES.BBS", "A.ZIP\r\nB.ZIP\r\nC.ZIP\r\n");
    inst.WriteConfig();
  }
  harness::RunResult Run(const std::map<std::string, std::string>& env) {
    harness::RunOptions o = inst.Options();
    for (const auto& [name, value] : env) o.env[name] = value;
    return harness::Run("paxtile", {inst.tree.path("DL"), "1"}, o);
  }
  harness::Installation inst;
};

TEST(FaultInjection, EveryPaxtileOperationFailedOnce) {
  std::vector<std::string> ops;
  {
    Area clean;
    harness::RunResult r = clean.Run({{"QLX_FAULT_TRACE", clean.inst.tree.path("trace.txt")}});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::ifstream trace(clean.inst.tree.path("trace.txt"));
    for (std::string line; std::getline(trace, line);) ops.push_back(line);
  }

  const std::string list = "QLX/FILES/AREA1/FILE001.BBS";
  int writes = 0;
  for (size_t n = 1; n <= ops.size(); ++n) {
    const std::string& op = ops[n - 1];
    bool list_write = Has(op, " write ") && Has(op, "FILE001.BBS");
    if (list_write) ++writes;
    Area area;
    harness::RunResult r = area.Run({{"QLX_FAULT_AT", std::to_string(n)}, {"QLX_FAULT_ERROR", "5"}});
    ASSERT_FALSE(r.timed_out) << op;
    ASSERT_GE(r.exit_code, 0) << op << '\n' << r;
    if (Has(op, " search ") && Has(op, "CONFIG")) {
      EXPECT_TRUE(r.exit_code == 0 || Has(r.out, "CONFIG.QLX not found")) << op << '\n' << r;
    } else if (Has(op, " search ") && Has(op, ".ZIP")) {
      // A listed file that cannot be looked up is passed over.
      EXPECT_EQ(r.exit_code, 0) << op << '\n' << r;
      EXPECT_EQ(area.inst.tree.Size(list), 2 * 110u) << op;
    } else if (Has(op, " search ")) {
      // A refusal, or the run-time error of what the missing answer led to.
      EXPECT_TRUE(r.exit_code == 0 || Has(r.err, "Runtime error 5 at ")) << op << '\n' << r;
    } else if (Has(op, " open ") && Has(op, "CONFIG.QLX")) {
      EXPECT_EQ(r.exit_code, 0) << op << '\n' << r;  // a denied open of the configuration is waited out
    } else {
      EXPECT_EQ(r.exit_code, 5) << op << '\n' << r;
      EXPECT_TRUE(Has(r.err, "Runtime error 5 at ")) << op << '\n' << r;
      EXPECT_FALSE(Has(r.out, "Finished Conversion")) << op << '\n' << r;
      if (list_write) {
        EXPECT_EQ(area.inst.tree.Size(list), (writes - 1) * 110u) << op;  // the records before stay
      }
    }
  }
  EXPECT_EQ(writes, 3);
}

}  // namespace
