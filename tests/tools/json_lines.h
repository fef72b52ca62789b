// The tools' --json output: one JSON value a line.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tools_test {

using Json = nlohmann::json;

inline std::vector<Json> JsonLines(const std::string& out) {
  std::vector<Json> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(Json::parse(out.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

}  // namespace tools_test
