// --help and --version as the only argument: answered without CONFIG.QLX,
// touching nothing; any other command line keeps its meaning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/upcase.h"
#include "tests/harness/harness.h"

namespace {

using harness::RunResult;

constexpr const char* kPrograms[] = {"kolvaru", "vambelu", "demprif", "hurmold", "grintal", "paxtile",
                                     "nebroft", "sulpade", "torsema", "jasprim", "wentiko"};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class OperatorOption : public ::testing::TestWithParam<const char*> {
 protected:
  // A folder without any CONFIG.QLX, and no QLX in the environment.
  RunResult RunBare(const std::vector<std::string>& args) {
    harness::RunOptions options;
    options.cwd = tree.root();
    return harness::Run(GetParam(), args, options);
  }
  harness::TempTree tree;
};

TEST_P(OperatorOption, HelpShowsTheUsageOfAWrongCommandLineTheEnvironmentAndTheManualPage) {
  const std::string name = GetParam();
  RunResult help = RunBare({"--help"});
  ASSERT_EQ(help.exit_code, 0) << help;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(tree.List(), std::vector<std::string>{}) << "nothing created";
  // After the usage lines: the environment, the tool for a whole board and
  // the manual page.
  const std::string tail =
      "\n"
      "Environment:\n"
      "  QLX          the Quilex system folder, the one with CONFIG.QLX (unset: the current folder)\n"
      "  QLX_DRIVE_C  the Linux folder of DOS drive C: (QLX_DRIVE_D for D:, and so on)\n"
      "  TASK         the node number, 1 to 250 (its CONFIG.<node> is read before CONFIG.QLX)\n"
      "A whole board in one go: qlxmigrate(1).\n"
      "See man " +
      name + "(1).\n";
  ASSERT_TRUE(EndsWith(help.out, tail)) << help.out;
  const std::string usage = help.out.substr(0, help.out.size() - tail.size());
  EXPECT_NE(usage.find(dos::UpCase(name) + " <"), std::string::npos) << usage;

  // The same lines end the refusal of a wrong command line.
  harness::Installation qlx;
  RunResult refusal = qlx.Run(name, {});
  EXPECT_TRUE(EndsWith(refusal.out, usage)) << refusal.out;
  EXPECT_GT(refusal.out.size(), usage.size()) << "the refusal says what is wrong first";
}

TEST_P(OperatorOption, VersionNamesProgramPackageAndVersion) {
  RunResult version = RunBare({"--version"});
  ASSERT_EQ(version.exit_code, 0) << version;
  EXPECT_EQ(version.out, std::string(GetParam()) + " (qlxconv) " QLX_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(tree.List(), std::vector<std::string>{});
}

// Only the exact options, and only alone: the rest is the program's.
TEST_P(OperatorOption, OtherCommandLinesKeepTheirMeaning) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help", "--version"}, {"--HELP"}, {"-h"}, {"--versions"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult r = RunBare(args);
    EXPECT_EQ(r.out.find("See man"), std::string::npos) << r;
    EXPECT_EQ(r.out.find("(qlxconv)"), std::string::npos) << r;
    EXPECT_EQ(r.exit_code, 1) << r;
    EXPECT_NE(r.out.find("CONFIG.QLX not found"), std::string::npos) << r;
  }
}

INSTANTIATE_TEST_SUITE_P(, OperatorOption, ::testing::ValuesIn(kPrograms),
                         [](const auto& test) { return std::string(test.param); });

}  // namespace
