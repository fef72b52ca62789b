// The migration plan: a text file that the system operator reads and edits.
//
//   # comment lines (a step's comments stand right above it)
//   NAME=VALUE                   the environment of every step
//   program 'argument' ...       one step: exactly the command to run
//
// A VALUE is everything behind the '=' as written. A step's words are
// separated by blanks; single quotes keep everything up to the next single
// quote, double quotes everything up to the next unescaped double quote (\"
// and \\ inside them), so a step line works as written in a POSIX shell once
// the environment is exported. Outside quotes a backslash before a quote or
// a blank stands for that character, and any other backslash is kept as it
// is (a DOS path typed without quotes means what it says). A commented step
// is a comment: it is not run.
//
// A plan is data: it sets only QLX, TASK and QLX_DRIVE_<letter>, its steps
// are the eleven converters, and no control character stands in a word or
// a value. It is read only from a regular file of bounded size.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlxmigrate {

// Whether a step's program is one of the converters.
bool IsConverter(std::string_view name);

struct Step {
  std::vector<std::string> comments;  // the comment lines right above, without "# "
  std::vector<std::string> words;     // program, then its arguments
  int line = 0;                       // in the plan file, from 1
  const std::string& program() const { return words.front(); }
};

struct Plan {
  std::string file_text;           // the plan file's bytes as LoadPlan read them
  std::vector<std::string> lines;  // the text as read or to be written
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<Step> steps;
  // The value of an environment line, empty when the plan has none.
  std::string Value(std::string_view name) const;
};

// The most a plan may hold: far more than the plan of any board, and a line
// room for a Linux path (up to 4095 bytes) with words around it.
inline constexpr size_t kMaxPlanBytes = size_t{1} << 20;
inline constexpr size_t kMaxPlanLine = 8192;

// Reads a plan; every line that is neither comment, blank, NAME=VALUE of a
// plan variable nor a step of one of the eleven programs is a problem
// ("line N: ..."), and so is a control character in a word or a value.
Plan ParsePlan(std::string_view text, std::vector<std::string>& problems);

// Reads the plan file: false with the reason (the file is no regular file,
// is larger than kMaxPlanBytes, or has a line longer than kMaxPlanLine).
bool LoadPlan(const std::string& path, Plan& plan, std::vector<std::string>& problems, std::string& error);

// Why a plan may not set the variable, empty when it may: QLX, TASK and
// QLX_DRIVE_<letter> only, since whatever a plan sets reaches every step.
std::string VariableProblem(std::string_view name);

// Splits a step line into its words; false with the reason.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

// A word as a shell reads it back: as it is when it holds nothing special,
// else in single quotes. A control character cannot stand in a step: it is
// written as CommentText shows it, so the word no longer reads back as it
// was (and a check finds no such source) rather than break the line.
std::string Quoted(std::string_view word);

// Whether a text holds a byte that no plan line may carry: a control
// character (bytes 0x00-0x1F, 0x7F).
bool HoldsControlCharacter(std::string_view text);

// A text as a comment line can hold it, whatever a found name puts in it:
// every control character (bytes 0x00-0x1F, 0x7F) shown as ^@ .. ^_ and
// ^?, so no byte of it can end the line or act on a terminal. Carets, not
// backslashes: a DOS path is full of those ("C:\new" is no line end).
// Every line the plan writer makes goes through it, so a found name never
// starts a line of its own.
std::string CommentText(std::string_view text);
std::string CommandLine(const std::vector<std::string>& words);

}  // namespace qlxmigrate
