#include "tools/qlxmigrate/children.h"

#include <fstream>
#include <map>
#include <string>

#include "platform/system.h"
#include "tools/qlxmigrate/check.h"

namespace qlxmigrate {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCallersKept[] = {"TZ"};

}  // namespace

void SetChildEnvironment(const Plan& plan, dos::ChildProgram& p) {
  p.unset.clear();
  for (const std::string& entry : dos::Environment()) p.unset.push_back(entry.substr(0, entry.find('=')));
  p.set.clear();
  for (const auto& [name, value] : plan.environment)
    if (!value.empty() && VariableProblem(name).empty()) p.set.emplace_back(name, value);
  for (const char* name : kCallersKept)
    if (std::string value = dos::GetEnv(name); !value.empty()) p.set.emplace_back(name, value);
}

Json RunQlxcheck(const Plan& plan, const fs::path& report, int& exit_code) {
  Json result = Json::object();
  std::string exe = FindProgram("qlxcheck");
  exit_code = -1;
  if (exe.empty()) {
    result["run"] = false;
    result["error"] = "qlxcheck is installed neither beside qlxmigrate nor on PATH";
    return result;
  }
  dos::ChildProgram p;
  p.path = exe;
  p.args = {"--json", plan.Value("QLX")};
  SetChildEnvironment(plan, p);
  p.stdout_path = (report / "qlxcheck.json").string();
  p.stderr_path = (report / "qlxcheck.err.txt").string();
  dos::ChildResult r = dos::RunChild(p);
  result["run"] = r.started;
  PutName(result, "command", CommandLine({"qlxcheck", "--json", plan.Value("QLX")}));
  if (!r.started) {
    result["error"] = JsonText(r.error);
    return result;
  }
  exit_code = r.signal ? 128 + r.signal : r.exit_code;
  result["exit_code"] = exit_code;
  // The findings are read one line at a time and counted; of each kind
  // only the first is kept, with how many more there are: a large board's
  // hundred thousand findings stay in qlxcheck.json.
  Json findings = Json::array();
  std::map<std::string, size_t> first_of_kind;  // kind: its index in findings
  uint64_t errors = 0, warnings = 0;
  std::ifstream in(p.stdout_path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // A finding that names a file by bytes that are no UTF-8 is read as
    // code page 437 rather than lost.
    Json f = Json::parse(JsonText(line), nullptr, false);
    if (f.is_discarded()) continue;
    (f.value("severity", "") == "error" ? errors : warnings) += 1;
    const std::string kind = f.value("kind", f.value("message", ""));
    auto [at, first] = first_of_kind.emplace(kind, findings.size());
    if (first) {
      f["more_like_it"] = 0;
      findings.push_back(std::move(f));
    } else {
      Json& kept = findings[at->second]["more_like_it"];
      kept = kept.get<uint64_t>() + 1;
    }
  }
  result["errors"] = errors;
  result["warnings"] = warnings;
  result["findings"] = std::move(findings);
  std::string err = ReadText(p.stderr_path);
  while (!err.empty() && err.back() == '\n') err.pop_back();
  result["stderr"] = JsonText(err);
  return result;
}

}  // namespace qlxmigrate
