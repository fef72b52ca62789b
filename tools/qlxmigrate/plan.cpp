/*
 * Reads a plan's text into its environment and steps, and writes words back as text that a plan
 * line can hold. LoadPlan limits the file and its lines, then ParsePlan sorts each line into
 * blank, comment, assignment or step, using SplitWords for the words of a step. A bad line adds to
 * the problems and reading goes on, so a caller must look at the problems before it uses the plan.
 * CommentText, Quoted and CommandLine go the other way, and the problem texts use CommentText too.
 */
#include "tools/qlxmigrate/plan.h"

#include <algorithm>

#include "platform/whole_file.h"

#include "tools/records/converters.h"

namespace qlxmigrate {

bool IsConverter(std::string_view name) { return qlx::records::FindConverter(name) != nullptr; }

// Empty for a variable set to nothing as well as for one not set. ParsePlan keeps each name once,
// so the first match is the only one.
std::string Plan::Value(std::string_view name) const {
  for (const auto& [n, v] : environment)
    if (n == name) return v;
  return {};
}

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// NAME=VALUE: the position of the '=', or npos.
size_t Assignment(std::string_view line) {
  if (line.empty() || !IsNameStart(line[0])) return std::string_view::npos;
  size_t i = 1;
  while (i < line.size() && IsNameChar(line[i])) ++i;
  // The '=' must follow the name at once: "QLX=/srv" gives 3, while "QLX =/srv" is no assignment
  // and is read as a step.
  return i < line.size() && line[i] == '=' ? i : std::string_view::npos;
}

// Where char is signed, a byte from 0x80 up is negative and would pass for a control character
// without the cast.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

// A problem for the first control character in a word or a value, empty
// when there is none.
std::string ControlProblem(std::string_view what, std::string_view text) {
  auto c = std::find_if(text.begin(), text.end(), IsControl);
  if (c == text.end()) return {};
  return "a control character (" + CommentText(std::string_view(&*c, 1)) + ") in " + std::string(what) +
         " \"" + CommentText(text) + "\": no name or value a converter takes holds one";
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string VariableProblem(std::string_view name) {
  if (name == "QLX" || name == "TASK") return {};
  // Ten characters of prefix and one letter make 11, so the letter is at index 10.
  if (name.size() == 11 && name.starts_with("QLX_DRIVE_")) {
    const char letter = name[10];
    if (letter >= 'A' && letter <= 'Z') return {};
    if (letter >= 'a' && letter <= 'z')
      return std::string("a drive is named by its upper-case letter: QLX_DRIVE_") +
             static_cast<char>(letter - 'a' + 'A');
  }
  return "a plan sets only QLX, TASK and QLX_DRIVE_<letter>: any other variable would change what the "
         "steps run (LD_PRELOAD loads a library into each, PATH changes which programs start); remove "
         "the line";
}

bool HoldsControlCharacter(std::string_view text) { return std::any_of(text.begin(), text.end(), IsControl); }

std::string CommentText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (char c : text) {
    if (!IsControl(c)) {
      shown += c;
    } else {
      shown += '^';
      // Adding '@' (0x40) turns a tab, 0x09, into I, shown as ^I. 0x7F lies outside that range and
      // gets its own sign. A caret already in the text stays as it is, so the result cannot be
      // turned back for certain.
      shown += c == 0x7F ? '?' : static_cast<char>(c + '@');
    }
  }
  return shown;
}

// Quoted and bare pieces that touch make one word: a'b c'd gives "ab cd". On failure, words keeps
// those finished before the open quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) return true;
    std::string word;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      char c = line[i++];
      if (c == '\'') {
        // No escape is looked for here: the next single quote ends the piece, even behind a
        // backslash.
        size_t end = line.find('\'', i);
        if (end == std::string_view::npos) {
          error = "a single quote is not closed";
          return false;
        }
        word.append(line.substr(i, end - i));
        i = end + 1;
      } else if (c == '"') {
        for (;;) {
          if (i >= line.size()) {
            error = "a double quote is not closed";
            return false;
          }
          c = line[i++];
          if (c == '"') break;
          if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
          word += c;
        }
      } else if (c == '\\' && i < line.size() && (line[i] == '\'' || line[i] == '"' || line[i] == ' ')) {
        word += line[i++];
      } else {
        word += c;
      }
    }
    // The word may be empty: '' is kept as an argument of its own.
    words.push_back(std::move(word));
  }
}

// Judges the text after CommentText, whose caret is not among the plain characters, so a changed
// word is quoted too. So are words with '=' or '#', which keeps one at the start of a line from
// being read back as an assignment or a comment.
std::string Quoted(std::string_view word) {
  bool plain = !word.empty();
  std::string shown = CommentText(word);
  for (char c : shown) {
    bool safe = IsNameChar(c) || c == '/' || c == '.' || c == '-' || c == ':' || c == ',' || c == '+' ||
                c == '@' || c == '%';
    plain = plain && safe;
  }
  if (plain) return shown;
  std::string q = "'";
  for (char c : shown) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s', which
    // SplitWords joins back into one word.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    // Quoted never returns nothing (an empty word gives ''), so an empty line here means the first
    // word.
    if (!line.empty()) line += ' ';
    line += Quoted(w);
  }
  return line;
}

// Comments gather until the next step takes them; a blank line, an assignment or a refused step
// drops them, so they cannot reach a later step.
Plan ParsePlan(std::string_view text, std::vector<std::string>& problems) {
  Plan plan;
  std::vector<std::string> comments;
  int number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    std::string raw(text.substr(0, end));
    // A last line without '\n' takes all the rest, and a '\n' at the very end starts no further
    // line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Refused lines are kept too, so line N of the file stays at index N - 1.
    plan.lines.push_back(raw);
    std::string_view line = Trimmed(raw);
    if (line.empty()) {
      comments.clear();
      continue;
    }
    if (line[0] == '#') {
      line.remove_prefix(1);
      // Drops one blank only, so deeper indentation in a comment stays.
      if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
      comments.emplace_back(line);
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    if (size_t eq = Assignment(line); eq != std::string_view::npos) {
      std::string name(line.substr(0, eq));
      std::string value(line.substr(eq + 1));
      comments.clear();
      if (std::string why = VariableProblem(name); !why.empty()) {
        problems.push_back(where + CommentText(line) + ": " + why);
        // A refused variable never enters the environment, whereas a value with a control
        // character is reported below and still stored.
        continue;
      }
      if (std::string why = ControlProblem("the value of " + name, value); !why.empty())
        problems.push_back(where + why);
      auto known = std::find_if(plan.environment.begin(), plan.environment.end(),
                                [&](const auto& e) { return e.first == name; });
      if (known != plan.environment.end()) {
        problems.push_back(where + name + " is set a second time");
        // The later value wins, in the place of the first.
        known->second = value;
      } else {
        plan.environment.emplace_back(name, value);
      }
      continue;
    }
    Step step;
    step.line = number;
    std::string error;
    if (!SplitWords(line, step.words, error)) {
      problems.push_back(where + error);
    } else if (!IsConverter(step.words.front())) {
      problems.push_back(where + "\"" + CommentText(step.words.front()) +
                         "\" is none of the eleven converters (a comment starts with #)");
    } else {
      for (const std::string& word : step.words)
        if (std::string why = ControlProblem("the word", word); !why.empty()) {
          problems.push_back(where + why);
          // One problem a step is enough; the step itself is still added to the plan.
          break;
        }
      step.comments = std::move(comments);
      // Only steps that were split and name a converter get here, so program() has a first word to
      // return.
      plan.steps.push_back(std::move(step));
    }
    comments.clear();
  }
  return plan;
}

// True means only that the file was read: the problems may still hold entries. On false the plan
// is left as it was.
bool LoadPlan(const std::string& path, Plan& plan, std::vector<std::string>& problems, std::string& error) {
  std::string text;
  if (!dos::ReadWholeRegularFile(path, kMaxPlanBytes, text, error)) return false;
  int number = 1;
  for (size_t start = 0; start < text.size(); ++number) {
    // The last line may lack its '\n'; then find gives npos and min makes the end of the text its
    // end.
    size_t end = std::min(text.find('\n', start), text.size());
    if (end - start > kMaxPlanLine) {
      error = "line " + std::to_string(number) + " is longer than " + std::to_string(kMaxPlanLine) +
              " bytes: no plan holds such a line";
      return false;
    }
    start = end + 1;
  }
  plan = ParsePlan(text, problems);
  // Moved only now, because ParsePlan reads through a view of this text.
  plan.file_text = std::move(text);
  return true;
}

}  // namespace qlxmigrate
