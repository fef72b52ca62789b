// Every file operation of a TORSEMA run that appends to existing areas,
// failed in turn: the run never reports a finished conversion after a
// failure, never shortens an area, and leaves every header on disk
// pointing at a whole text with its closing 0.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/messages/hudson_base.h"

namespace {

using harness::Bytes;
using messages_test::HudsonBase;
using messages_test::HudsonMessage;
using messages_test::kHeaderSize;
using messages_test::TextOf;

bool Has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

const char* const kAreaFiles[] = {"QLX/MSGS/AREA1/MSGH001.BBS", "QLX/MSGS/AREA1/MSGT001.BBS",
                                  "QLX/MSGS/AREA1/MSGH002.BBS", "QLX/MSGS/AREA1/MSGT002.BBS"};

// Boards 1, 2, 1, converted once before the run under test, so that the
// run appends to areas that hold messages.
struct Base {
  Base() {
    for (auto [board, text] : {std::pair{1, "one\r"}, {2, "two\r"}, {1, "three\r"}}) {
      HudsonMessage m;
      m.board = static_cast<uint8_t>(board);
      m.blocks = {text, "more\r"};
      base.Add(m);
    }
    base.Write(inst.tree, "HUDSON");
    inst.WriteConfig();
    first = Run({});
    for (const char* f : kAreaFiles) before[f] = inst.tree.Read(f);
  }
  harness::RunResult Run(const std::map<std::string, std::string>& env) {
    harness::RunOptions o = inst.Options();
    for (const auto& [name, value] : env) o.env[name] = value;
    return harness::Run("torsema", {inst.tree.path("HUDSON")}, o);
  }
  harness::Installation inst;
  HudsonBase base;
  harness::RunResult first;
  std::map<std::string, Bytes> before;
};

TEST(FaultInjection, EveryTorsemaOperationFailedOnce) {
  std::vector<std::string> ops;
  {
    Base clean;
    ASSERT_EQ(clean.first.exit_code, 0) << clean.first;
    harness::RunResult r = clean.Run({{"QLX_FAULT_TRACE", clean.inst.tree.path("trace.txt")}});
    ASSERT_EQ(r.exit_code, 0) << r;
    std::ifstream trace(clean.inst.tree.path("trace.txt"));
    for (std::string line; std::getline(trace, line);) ops.push_back(line);
  }
  ASSERT_GT(ops.size(), 20u);

  const std::set<Bytes> texts = {Bytes("one\rmore\r\0", 10), Bytes("two\rmore\r\0", 10),
                                 Bytes("three\rmore\r\0", 12)};
  for (size_t n = 1; n <= ops.size(); ++n) {
    const std::string& op = ops[n - 1];
    SCOPED_TRACE(op);
    Base b;
    harness::RunResult r = b.Run({{"QLX_FAULT_AT", std::to_string(n)}, {"QLX_FAULT_ERROR", "5"}});
    ASSERT_FALSE(r.timed_out);
    ASSERT_GE(r.exit_code, 0) << r;
    if (r.exit_code == 0) {
      // Only a failed search for a per-node configuration goes unnoticed,
      // and a denied open of the configuration is waited out.
      EXPECT_TRUE(Has(op, "CONFIG") && (Has(op, " search ") || Has(op, " open "))) << r;
    } else {
      EXPECT_TRUE(r.exit_code == 1 || r.exit_code == 5) << r;
      EXPECT_FALSE(Has(r.out, "Finished.")) << r;
    }
    for (const char* f : kAreaFiles) {
      const Bytes now = b.inst.tree.Read(f);
      EXPECT_EQ(now.substr(0, b.before[f].size()), b.before[f]) << f;
    }
    for (int area : {1, 2}) {
      const std::string n3 = area == 1 ? "001" : "002";
      const Bytes text = b.inst.tree.Read("QLX/MSGS/AREA1/MSGT" + n3 + ".BBS");
      for (const Bytes& h : harness::Records(b.inst.tree.Read("QLX/MSGS/AREA1/MSGH" + n3 + ".BBS"), kHeaderSize)) {
        EXPECT_EQ(texts.count(TextOf(h, text)), 1u) << "area " << area;
      }
    }
  }
}

}  // namespace
