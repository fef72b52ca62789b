#include "tools/qlxmigrate/plan.h"

#include <algorithm>
#include <istream>

#include "tools/records/converters.h"

namespace qlxmigrate {

bool IsConverter(std::string_view name) { return qlx::records::FindConverter(name) != nullptr; }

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
  return i < line.size() && line[i] == '=' ? i : std::string_view::npos;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string CommentText(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) out.push_back(c);
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += std::string("\\x") + kDigits[b >> 4] + kDigits[b & 0x0F];
  }
  return out;
}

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
    words.push_back(std::move(word));
  }
}

std::string Quoted(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = IsNameChar(c) || c == '/' || c == '.' || c == '-' || c == ':' || c == ',' || c == '+' ||
                c == '@' || c == '%';
    plain = plain && safe;
  }
  if (plain) return std::string(word);
  std::string q = "'";
  for (char c : word) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

std::string CommandLine(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    line += Quoted(w);
  }
  return line;
}

Plan ParsePlan(std::istream& in, std::vector<std::string>& problems) {
  Plan plan;
  std::vector<std::string> comments;
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    plan.lines.push_back(raw);
    std::string_view line = Trimmed(raw);
    if (line.empty()) {
      comments.clear();
      continue;
    }
    if (line[0] == '#') {
      line.remove_prefix(1);
      if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
      comments.emplace_back(line);
      continue;
    }
    const std::string where = "line " + std::to_string(number) + ": ";
    if (size_t eq = Assignment(line); eq != std::string_view::npos) {
      std::string name(line.substr(0, eq));
      std::string value(line.substr(eq + 1));
      auto known = std::find_if(plan.environment.begin(), plan.environment.end(),
                                [&](const auto& e) { return e.first == name; });
      if (known != plan.environment.end()) {
        problems.push_back(where + name + " is set a second time");
        known->second = value;
      } else {
        plan.environment.emplace_back(name, value);
      }
      comments.clear();
      continue;
    }
    Step step;
    step.line = number;
    std::string error;
    if (!SplitWords(line, step.words, error)) {
      problems.push_back(where + error);
    } else if (!IsConverter(step.words.front())) {
      problems.push_back(where + "\"" + step.words.front() +
                         "\" is none of the eleven converters (a comment starts with #)");
    } else {
      step.comments = std::move(comments);
      plan.steps.push_back(std::move(step));
    }
    comments.clear();
  }
  return plan;
}

}  // namespace qlxmigrate
