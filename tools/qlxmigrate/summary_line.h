// The line each converter ends a run with on standard error:
//
//   <program>: <clause>[; <clause>]
//   clause: N <things> read, N <things> written, N passed over[ (<reason>: N, ...)]
//
// and its refusals, "<program>: <what was not done>: <why>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qlxmigrate {

struct Clause {
  uint64_t read = 0, written = 0, passed_over = 0;
  std::string read_noun, written_noun;
  std::vector<std::pair<std::string, uint64_t>> reasons;
};

// The clauses of the program's last summary line in the text, if any.
std::optional<std::vector<Clause>> FindSummary(const std::string& program, const std::string& stderr_text);

// The program's lines on standard error that are no summary (refusals,
// run-time errors).
std::vector<std::string> OtherLines(const std::string& program, const std::string& stderr_text);

}  // namespace qlxmigrate
