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
#pragma once

#include <iosfwd>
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
  std::vector<std::string> lines;  // the text as read or to be written
  std::vector<std::pair<std::string, std::string>> environment;
  std::vector<Step> steps;
  // The value of an environment line, empty when the plan has none.
  std::string Value(std::string_view name) const;
};

// Reads a plan; every line that is neither comment, blank, NAME=VALUE nor a
// step of one of the eleven programs is a problem ("line N: ...").
Plan ParsePlan(std::istream& in, std::vector<std::string>& problems);

// Splits a step line into its words; false with the reason.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error);

// A word as a shell reads it back: as it is when it holds nothing special,
// else in single quotes.
std::string Quoted(std::string_view word);

// A text as a comment line can hold it, whatever a found name puts in it:
// every control character written as a visible escape (\n, \r, \t,
// \xNN), so no byte of it can end the comment.
std::string CommentText(std::string_view text);
std::string CommandLine(const std::vector<std::string>& words);

}  // namespace qlxmigrate
