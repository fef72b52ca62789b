// The plan's step lines and the converters' summary lines, as qlxmigrate
// reads them.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/summary_line.h"

namespace {

using qlxmigrate::SplitWords;

TEST(PlanWordsTest, AsAShellReadsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {R"(kolvaru 'C:\RBBS\USERS')", {"kolvaru", R"(C:\RBBS\USERS)"}},
      {R"(paxtile   C:\DL\NEW  20)", {"paxtile", R"(C:\DL\NEW)", "20"}},  // a bare backslash stays
      {R"(wentiko "/srv/old \"menus\"" )", {"wentiko", R"(/srv/old "menus")"}},
      {R"(sulpade '/srv/it'\''s' 22)", {"sulpade", "/srv/it's", "22"}},
      {"jasprim ''", {"jasprim", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitWords(c.line, words, error)) << c.line << ": " << error;
    EXPECT_EQ(words, c.words) << c.line;
    // What the plan writes reads back the same.
    std::vector<std::string> again;
    ASSERT_TRUE(SplitWords(qlxmigrate::CommandLine(words), again, error));
    EXPECT_EQ(again, c.words) << qlxmigrate::CommandLine(words);
  }
  std::vector<std::string> words;
  std::string error;
  EXPECT_FALSE(SplitWords("kolvaru 'C:\\RBBS", words, error));
  EXPECT_FALSE(SplitWords("kolvaru \"C:\\RBBS", words, error));
}

TEST(PlanParseTest, EnvironmentStepsCommentsAndProblems) {
  std::istringstream in(
      "# the plan\r\n"
      "QLX=C:\\QLX\n"
      "TASK=\n"
      "\n"
      "# reads the users\n"
      "kolvaru 'C:\\RBBS\\USERS'\n"
      "# vambelu 'C:\\SF'\n"
      "export QLX=x\n"
      "QLX=D:\\QLX\n");
  std::vector<std::string> problems;
  qlxmigrate::Plan plan = qlxmigrate::ParsePlan(in.str(), problems);
  EXPECT_EQ(plan.Value("QLX"), "D:\\QLX");
  EXPECT_EQ(plan.Value("TASK"), "");
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.steps[0].line, 6);
  EXPECT_EQ(plan.steps[0].comments, std::vector<std::string>{"reads the users"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("line 8: \"export\" is none of the eleven converters", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1], "line 9: QLX is set a second time");
}

TEST(SummaryLineTest, EveryClauseWithItsKindsAndReasons) {
  auto found = qlxmigrate::FindSummary(
      "torsema",
      "Runtime error 5 at open x.\n"
      "torsema: 20 messages read, 15 messages written (texts: 15, headers: 15), 5 passed over "
      "(deleted: 3, board outside 1-200: 2); 5 boards read, 5 areas written, 0 passed over\n");
  ASSERT_TRUE(found);
  ASSERT_EQ(found->size(), 2u);
  const qlxmigrate::Clause& c = (*found)[0];
  EXPECT_EQ(c.read, 20u);
  EXPECT_EQ(c.read_noun, "messages");
  EXPECT_EQ(c.written, 15u);
  EXPECT_EQ(c.written_kinds.size(), 2u);
  EXPECT_EQ(c.passed_over, 5u);
  using Reasons = std::vector<std::pair<std::string, uint64_t>>;
  EXPECT_EQ(c.reasons, (Reasons{{"deleted", 3}, {"board outside 1-200", 2}}));
  EXPECT_EQ((*found)[1].written_noun, "areas");
  EXPECT_EQ(qlxmigrate::OtherLines(
                "torsema", "Runtime error 5 at open x.\ntorsema: 1 a read, 1 b written, 0 passed over\n"),
            std::vector<std::string>{"Runtime error 5 at open x."});
  // Another program's line, a refusal and no line at all are no summary.
  EXPECT_FALSE(qlxmigrate::FindSummary("kolvaru", "vambelu: 1 a read, 1 b written, 0 passed over\n"));
  EXPECT_FALSE(qlxmigrate::FindSummary("kolvaru", "kolvaru: nothing converted: USERS.BBS is the source\n"));
  EXPECT_FALSE(qlxmigrate::FindSummary("kolvaru", ""));
}

}  // namespace
