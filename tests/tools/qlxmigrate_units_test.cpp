// The plan's step lines and the converters' summary lines, as qlxmigrate
// reads them.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "filelists/file_list.h"
#include "tools/qlxmigrate/confine.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/summary_line.h"

namespace {

using qlxmigrate::SplitWords;

// Each line is split, compared with the expected words, then written out by CommandLine and split
// again. Quoting may come back in another style, because only the words have to survive the round
// trip.
TEST(PlanWordsTest, AsAShellReadsThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Adjacent pieces join into one word: '/srv/it' then \' then 's' gives /srv/it's. An empty pair
  // of quotes still counts as a word, so the jasprim line has two.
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
  // A quote left open must be refused, whichever kind it is, and not closed silently at the end of
  // the line.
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

// A converter's summary line as the programs make it: clauses of the real
// Tally, written by ReportSummary on standard error.
std::string SummaryLine(const char* program,
                        std::initializer_list<std::reference_wrapper<const qlx::Tally>> clauses) {
  qlx::SetProgramName(program);
  testing::internal::CaptureStderr();
  qlx::ReportSummary(clauses);
  return testing::internal::GetCapturedStderr();
}

using Reasons = std::vector<std::pair<std::string, uint64_t>>;

// One clause: a Tally, what it was given to count, and so what qlxmigrate
// has to read back (the nouns are those the Tally was made with).
struct CountedClause {
  qlx::Tally tally;
  uint64_t read, written;
  Reasons passed_over;  // the Tally's reasons in order, each with its count
  std::string read_noun, written_noun;
};

CountedClause Counted(std::string_view read_noun, std::string_view written_noun, uint64_t read,
                      uint64_t written, qlx::Tally tally, Reasons passed_over = {}) {
  tally.Read(read);
  tally.Written(written);
  for (size_t i = 0; i < passed_over.size(); ++i) tally.PassedOver(i, passed_over[i].second);
  return {std::move(tally),         read, written, std::move(passed_over), std::string(read_noun),
          std::string(written_noun)};
}

void ExpectClause(const qlxmigrate::Clause& got, const CountedClause& want) {
  EXPECT_EQ(got.read, want.read);
  EXPECT_EQ(got.read_noun, want.read_noun);
  EXPECT_EQ(got.written, want.written);
  EXPECT_EQ(got.written_noun, want.written_noun);
  uint64_t passed = 0;
  for (const auto& [reason, n] : want.passed_over) passed += n;
  EXPECT_EQ(got.passed_over, passed);
  EXPECT_EQ(got.reasons, want.passed_over);
}

// Clauses as the converters make them, by the real Tally (the list
// converters' own FileListTally among them), read back whole: nouns of several words,
// reasons with digits and dashes, every reason also at 0, counts beyond 32
// bits, two clauses in a line.
TEST(SummaryLineTest, ReadsBackWhatTallyWrites) {
  struct Case {
    const char* program;
    std::vector<CountedClause> clauses;
  };
  std::vector<Case> cases;
  cases.push_back({"torsema",
                   {Counted("messages", "messages", 9, 4,
                            qlx::Tally("messages", "messages", {"deleted", "board outside 1-200"}),
                            {{"deleted", 1}, {"board outside 1-200", 4}})}});
  cases.push_back({"jasprim", {Counted("areas", "areas", 180, 180, qlx::Tally("areas", "areas"))}});
  cases.push_back(
      {"hurmold",
       {Counted("LIDX.DEF lines", "directories", 3, 1, qlx::Tally("LIDX.DEF lines", "directories", {"empty"}),
                {{"empty", 2}}),
        Counted("DIR.CAT lines", "area names", 12, 11,
                qlx::Tally("DIR.CAT lines", "area names", {"no area 1-400"}), {{"no area 1-400", 1}})}});
  cases.push_back(
      {"demprif",
       {Counted("areas", "file lists", 200, 0,
                qlx::Tally("areas", "file lists", {"unused", "no name", "no FILES.BBS", "search failed"}),
                {{"unused", 199}, {"no name", 0}, {"no FILES.BBS", 1}, {"search failed", 0}}),
        Counted("lines", "files", 30, 21, qlx::FileListTally(false),
                {{"no file entry", 8}, {"not found", 1}})}});
  cases.push_back({"nebroft",
                   {Counted("lines", "files", 6000000000, 5999999999, qlx::FileListTally(true),
                            {{"no file entry", 1}})}});
  cases.push_back(
      {"kolvaru",
       {Counted("records", "users", 0, 0,
                qlx::Tally("records", "users", {"blank at start", "characters other than letters"}),
                {{"blank at start", 0}, {"characters other than letters", 0}})}});
  for (const Case& c : cases) {
    std::string line;
    if (c.clauses.size() == 1) line = SummaryLine(c.program, {c.clauses[0].tally});
    else line = SummaryLine(c.program, {c.clauses[0].tally, c.clauses[1].tally});
    SCOPED_TRACE(line);
    auto found = qlxmigrate::FindSummary(c.program, "Runtime error 5 at open x.\n" + line);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), c.clauses.size());
    for (size_t i = 0; i < c.clauses.size(); ++i) ExpectClause((*found)[i], c.clauses[i]);
    EXPECT_EQ(qlxmigrate::OtherLines(c.program, "Runtime error 5 at open x.\n" + line),
              std::vector<std::string>{"Runtime error 5 at open x."});
  }
}

TEST(SummaryLineTest, TheLastSummaryOfTheProgramCounts) {
  qlx::Tally first("records", "users"), last("records", "users");
  first.Read(1);
  last.Read(2);
  const std::string lines = SummaryLine("kolvaru", {first}) + SummaryLine("kolvaru", {last});
  auto found = qlxmigrate::FindSummary("kolvaru", lines);
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)[0].read, 2u);
  // Another program's line, a refusal and no line at all are no summary.
  EXPECT_FALSE(qlxmigrate::FindSummary("vambelu", lines));
  qlx::SetProgramName("kolvaru");
  testing::internal::CaptureStderr();
  qlx::ReportNothingConverted("USERS.BBS is the source");
  const std::string refusal = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(qlxmigrate::FindSummary("kolvaru", refusal));
  EXPECT_EQ(qlxmigrate::OtherLines("kolvaru", refusal),
            std::vector<std::string>{"kolvaru: nothing converted: USERS.BBS is the source"});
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
