// The plan's step lines and the converters' summary lines, as qlxmigrate
// reads them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/qlxmigrate/confine.h"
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
  const std::string text =
      "# the plan\r\n"
      "QLX=C:\\QLX\n"
      "TASK=\n"
      "\n"
      "# reads the users\n"
      "kolvaru 'C:\\RBBS\\USERS'\n"
      "# vambelu 'C:\\SF'\n"
      "export QLX=x\n"
      "QLX=D:\\QLX\n";
  std::vector<std::string> problems;
  qlxmigrate::Plan plan = qlxmigrate::ParsePlan(text, problems);
  EXPECT_EQ(plan.Value("QLX"), "D:\\QLX");
  EXPECT_EQ(plan.Value("TASK"), "");
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_EQ(plan.steps[0].line, 6);
  EXPECT_EQ(plan.steps[0].comments, std::vector<std::string>{"reads the users"});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("line 8: \"export\" is none of the eleven converters", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1], "line 9: QLX is set a second time");
}

// Whatever a plan sets reaches every step, so it sets nothing but the
// variables the converters take their installation from.
TEST(PlanParseTest, OnlyThePlanVariablesMayBeSet) {
  struct Case {
    const char* line;
    const char* problem;  // the start of the problem; empty: allowed
  };
  const Case cases[] = {
      {"QLX=C:\\QLX", ""},
      {"TASK=2", ""},
      {"QLX_DRIVE_D=/srv/d", ""},
      {"LD_PRELOAD=/srv/board/evil.so",
       "line 1: LD_PRELOAD=/srv/board/evil.so: a plan sets only QLX, TASK and QLX_DRIVE_<letter>"},
      {"PATH=/srv/board/bin", "line 1: PATH=/srv/board/bin: a plan sets only"},
      {"qlx=C:\\QLX", "line 1: qlx=C:\\QLX: a plan sets only"},
      {"QLX_DRIVE_DE=/srv", "line 1: QLX_DRIVE_DE=/srv: a plan sets only"},
      {"QLX_DRIVE_1=/srv", "line 1: QLX_DRIVE_1=/srv: a plan sets only"},
      {"QLX_DRIVE_d=/srv/d",
       "line 1: QLX_DRIVE_d=/srv/d: a drive is named by its upper-case letter: QLX_DRIVE_D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> problems;
    qlxmigrate::Plan plan = qlxmigrate::ParsePlan(std::string(c.line) + "\n", problems);
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front();
      EXPECT_EQ(plan.environment.size(), 1u);
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
    EXPECT_TRUE(plan.environment.empty()) << "a refused variable is not kept for the steps";
  }
}

TEST(PlanParseTest, AControlCharacterInAWordOrAValueIsAProblem) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    const char* problem;  // empty: none
  };
  const Case cases[] = {
      {"kolvaru 'C:\\RB\rBS'", "line 1: a control character (^M) in the word \"C:\\RB^MBS\""},
      {"kolvaru 'C:\\RB\x1b[2JBS'", "line 1: a control character (^[) in the word"},
      {"kolvaru \"C:\\RB\tBS\"", "line 1: a control character (^I) in the word"},
      {"kolvaru 'C:\\RB\0BS'"s, "line 1: a control character (^@) in the word"},
      {"QLX=C:\\QLX\x7f", "line 1: a control character (^?) in the value of QLX"},
      {"QLX_DRIVE_C=/srv/\x01", "line 1: a control character (^A) in the value of QLX_DRIVE_C"},
      {"kolvaru\t'C:\\RBBS'  ", ""},             // blanks around words are no part of them
      {"# a comment \x1b[2J may hold any", ""},  // and a comment is no step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qlxmigrate::CommentText(c.line));
    std::vector<std::string> problems;
    qlxmigrate::ParsePlan(c.line + "\n", problems);
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
  }
}

// A found name in a comment or a step word never starts a plan line of its
// own: every control character is shown as ^X.
TEST(PlanTextTest, NoTextBreaksAPlanLine) {
  using namespace std::string_literals;
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"Z\nLD_PRELOAD=/x.so\n#", "Z^JLD_PRELOAD=/x.so^J#"},
      {"a\r\nb", "a^M^Jb"},
      {"\0\x1f\x7f"s, "^@^_^?"},
      {"C:\\OLD\\M\x9aSIK ^ ok", "C:\\OLD\\M\x9aSIK ^ ok"},  // every other byte stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qlxmigrate::CommentText(c.text), c.shown);
    // As a step word: one line, one step, the word quoted as shown.
    const std::string line = qlxmigrate::CommandLine({"kolvaru", c.text});
    EXPECT_EQ(line.find_first_of("\n\r"s + '\0'), std::string::npos) << line;
    std::vector<std::string> problems;
    qlxmigrate::Plan plan = qlxmigrate::ParsePlan(line + "\n", problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(plan.steps.size(), 1u) << line;
    EXPECT_EQ(plan.steps[0].words, (std::vector<std::string>{"kolvaru", c.shown}));
  }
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

// What a report folder may name: only absolute, normal paths below the
// installation's folders.
TEST(ConfineTest, OnlyAbsoluteNormalPathsBelowAFolder) {
  struct Case {
    const char* path;
    bool plain;
    bool below;  // below /srv/qlx, by the letters
  };
  const Case cases[] = {
      {"/srv/qlx/USERS/USERS.BBS", true, true},
      {"/srv/qlx", true, false},
      {"/srv/qlxother/FILE", true, false},
      {"/srv/qlx/../etc/passwd", false, true},  // below by its letters: only both checks hold
      {"/srv/qlx/./USERS.BBS", false, true},
      {"/srv/qlx//USERS.BBS", false, true},
      {"/srv/qlx/USERS/", false, true},
      {"srv/qlx/USERS.BBS", false, false},
      {"../qlx/USERS.BBS", false, false},
      {"/", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(qlxmigrate::IsPlainAbsolute(c.path), c.plain);
    EXPECT_EQ(qlxmigrate::IsBelow(c.path, "/srv/qlx"), c.below);
  }
}

}  // namespace
