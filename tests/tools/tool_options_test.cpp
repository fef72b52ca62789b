// The tools' --help and --version: usage or version on standard output,
// exit 0, and nothing written where they run.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

// --version in the converters' form: the tool, the package, the version.
TEST(ToolOptions, HelpAndVersionTouchNothing) {
  struct Case {
    const char* tool;
    const char* option;
    std::string says;
  } cases[] = {
      {"qlxdump", "--help", "Usage: qlxdump"},
      {"qlxdump", "--version", "qlxdump (qlxconv) " QLX_PROJECT_VERSION "\n"},
      {"qlxcheck", "--help", "Usage: qlxcheck"},
      {"qlxcheck", "--version", "qlxcheck (qlxconv) " QLX_PROJECT_VERSION "\n"},
      {"qlxmigrate", "--help", "Usage: qlxmigrate"},
      {"qlxmigrate", "--version", "qlxmigrate (qlxconv) " QLX_PROJECT_VERSION "\n"},
      {"qlxsample", "--help", "Usage: qlxsample"},
      {"qlxsample", "--version", "qlxsample (qlxconv) " QLX_PROJECT_VERSION "\n"},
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

// A wrong command line: one line on stderr that begins with the tool's
// name, names the word that is wrong and where the help is; exit code 2.
TEST(ToolOptions, AComplaintNamesTheToolAndTheWrongWord) {
  struct Case {
    std::vector<std::string> command;
    const char* err;
  } cases[] = {
      {{"qlxmigrate", "frob"},
       "qlxmigrate: unknown subcommand \"frob\" (plan, check, run, restore, status or converters); see qlxmigrate --help\n"},
      {{"qlxmigrate"},
       "qlxmigrate: a subcommand is required (plan, check, run, restore, status or converters); see qlxmigrate --help\n"},
      {{"qlxmigrate", "--frob"}, "qlxmigrate: unknown option \"--frob\"; see qlxmigrate --help\n"},
      {{"qlxmigrate", "plan", "--frob", "old"},
       "qlxmigrate: unknown option \"--frob\"; see qlxmigrate plan --help\n"},
      {{"qlxmigrate", "check"}, "qlxmigrate: PLAN is required; see qlxmigrate check --help\n"},
      {{"qlxmigrate", "run", "--column", "0", "plan.txt"},
       "qlxmigrate: --column: Value 0 not in range 1 to 255; see qlxmigrate run --help\n"},
      {{"qlxcheck", "a", "b"}, "qlxcheck: unexpected argument \"b\"; see qlxcheck --help\n"},
      {{"qlxdump"}, "qlxdump: file is required; see qlxdump --help\n"},
      {{"qlxdump", "--frob"}, "qlxdump: unknown option \"--frob\"; see qlxdump --help\n"},
      {{"qlxsample", "a", "b"}, "qlxsample: unexpected argument \"b\"; see qlxsample --help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.command));
    harness::TempTree tree;
    harness::RunOptions options;
    options.cwd = tree.path("");
    harness::RunResult r = harness::Run(
        c.command.front(), std::vector<std::string>(c.command.begin() + 1, c.command.end()), options);
    EXPECT_EQ(r.exit_code, 2) << r;
    EXPECT_EQ(r.err, c.err) << r;
    EXPECT_EQ(r.out, "") << r;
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
