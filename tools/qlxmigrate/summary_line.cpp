/*
 * Reads converters' summary lines back out of captured standard error. A line is a summary only if
 * it starts with the program's name and all its clauses parse, and both public functions go by
 * that one test, so a line is never both a summary and an other line.
 */
#include "tools/qlxmigrate/summary_line.h"

#include <regex>
#include <sstream>

namespace qlxmigrate {

namespace {

// "a: 1, b c: 2" into its pairs.
std::vector<std::pair<std::string, uint64_t>> Breakdown(const std::string& text) {
  std::vector<std::pair<std::string, uint64_t>> parts;
  // "too old: 3, deleted: 1" gives ("too old", 3) and ("deleted", 1).
  static const std::regex part(R"(\s*([^,:]+):\s*(\d+)\s*(,|$))");
  for (std::sregex_iterator it(text.begin(), text.end(), part), end; it != end; ++it)
    parts.emplace_back((*it)[1].str(), std::stoull((*it)[2].str()));
  return parts;
}

// "12 users read, 10 records written, 2 passed over (deleted: 2)" gives 12 "users", 10 "records",
// 2 and one reason. Without the parentheses the last group is empty and so are the reasons.
std::optional<Clause> ParseClause(const std::string& text) {
  static const std::regex clause(
      R"(^\s*(\d+) (.*?) read, (\d+) (.*?) written, (\d+) passed over(?: \(([^)]*)\))?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, clause)) return std::nullopt;
  Clause c;
  c.read = std::stoull(m[1].str());
  c.read_noun = m[2].str();
  c.written = std::stoull(m[3].str());
  c.written_noun = m[4].str();
  c.passed_over = std::stoull(m[5].str());
  c.reasons = Breakdown(m[6].str());
  return c;
}

std::optional<std::vector<Clause>> ParseLine(const std::string& program, const std::string& line) {
  const std::string prefix = program + ": ";
  if (!line.starts_with(prefix)) return std::nullopt;
  std::vector<Clause> clauses;
  std::string rest = line.substr(prefix.size());
  // Clauses are split at "; " outside parentheses.
  int depth = 0;
  size_t start = 0;
  // Runs one past the end so that the last clause, which no semicolon follows, is parsed too. The
  // blank after a semicolon is left to the clause pattern.
  for (size_t i = 0; i <= rest.size(); ++i) {
    if (i < rest.size() && rest[i] == '(') ++depth;
    if (i < rest.size() && rest[i] == ')') --depth;
    if (i == rest.size() || (depth == 0 && rest[i] == ';')) {
      std::optional<Clause> c = ParseClause(rest.substr(start, i - start));
      // One bad clause rejects the whole line, which is how refusals with the same prefix are told
      // apart.
      if (!c) return std::nullopt;
      clauses.push_back(std::move(*c));
      start = i + 1;
    }
  }
  return clauses;
}

}  // namespace

// A later summary replaces an earlier one.
std::optional<std::vector<Clause>> FindSummary(const std::string& program, const std::string& text) {
  std::optional<std::vector<Clause>> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (auto clauses = ParseLine(program, line)) found = std::move(clauses);
  return found;
}

std::vector<std::string> OtherLines(const std::string& program, const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && !ParseLine(program, line)) lines.push_back(line);
  return lines;
}

}  // namespace qlxmigrate
