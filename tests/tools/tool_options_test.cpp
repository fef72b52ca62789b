// The tools' --help and --version: usage or version on standard output,
// exit 0, and nothing written where they run.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

TEST(ToolOptions, HelpAndVersionTouchNothing) {
  struct Case {
    const char* tool;
    const char* option;
    const char* says;
  } cases[] = {
      {"qlxdump", "--help", "Usage: qlxdump"},     {"qlxdump", "--version", "qlxdump 1.0\n"},
      {"qlxcheck", "--help", "Usage: qlxcheck"},   {"qlxcheck", "--version", "qlxcheck 1.0\n"},
      {"qlxsample", "--help", "usage: qlxsample"}, {"qlxsample", "--version", "qlxsample 1.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.option);
    harness::TempTree tree;
    harness::RunOptions options;
    options.cwd = tree.path("");
    harness::RunResult r = harness::Run(c.tool, {c.option}, options);
    EXPECT_EQ(r.exit_code, 0) << r;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r;
    EXPECT_TRUE(std::filesystem::is_empty(tree.path(""))) << r;
  }
}

// Any other option is no folder for the sample board.
TEST(ToolOptions, QlxsampleRefusesAnUnknownOption) {
  harness::TempTree tree;
  harness::RunOptions options;
  options.cwd = tree.path("");
  harness::RunResult r = harness::Run("qlxsample", {"--force"}, options);
  EXPECT_EQ(r.exit_code, 2) << r;
  EXPECT_TRUE(std::filesystem::is_empty(tree.path(""))) << r;
}

}  // namespace
