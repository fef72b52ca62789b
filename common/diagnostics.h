// What a Linux system operator reads on standard error beside the console:
// a line for every refusal and a summary line at the end of a run. The
// console on standard output stays as it is. A tool that carries out a
// migration reads these lines, so their wording is fixed:
//
//   <program>: <what was not done>: <why>
//   <program>: <clause>[; <clause>]
//
// where a clause is
//
//   N <things> read, N <things> written, N passed over[ (<reason>: N, ...)]
//
// Nouns do not change with the count; every reason of a clause is given,
// also with 0. <program> is the program's name in lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlx {

// The name the lines begin with: that of the program's manual page, set
// by the program's frame.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// "<program>: <text>" on standard error: a note that does not stop the run.
void ReportNote(std::string_view text);

// "<program>: <what>: <why>" on standard error.
void ReportNotDone(std::string_view what, std::string_view why);

// The refusal of a run that converts nothing.
inline constexpr std::string_view kNothingConverted = "nothing converted";
void ReportNothingConverted(std::string_view why);

// The reasons, worded once for every program.
std::string WrongArgumentCount(std::string_view expected);  // "1", "2 or 3"
// "<thing> not found: <path> (<Linux path>)", the Linux part as
// dos::WithLinuxPath gives it. For a search that failed otherwise than by
// finding nothing: "<thing> not found (DOS error N): ...".
std::string NotFound(std::string_view thing, std::string_view path, int error = 2);
// For an open that failed: NotFound where the file or its folder is not
// there (errors 2 and 3), else "<thing> not opened (DOS error N): ...".
// For a create: "<thing> not created (DOS error N): ...", or "(its folder
// not found)" for error 3.
std::string NotOpened(std::string_view thing, int error, std::string_view path);
std::string NotCreated(std::string_view thing, int error, std::string_view path);

// A clause as the summary words it, from its numbers and its reasons; the
// one wording, for the programs' Tally and for a tool that repeats a
// converter's clause.
std::string ClauseText(uint64_t read, std::string_view read_noun, uint64_t written,
                       std::string_view written_noun, uint64_t passed_over,
                       const std::vector<std::pair<std::string, uint64_t>>& reasons);

// What one clause of a converter's summary says: its nouns and the reasons
// it passes things over, in the order of the line. Each converter states
// its clauses once (common/converter.h), for its run and for the tools.
struct ClauseShape {
  std::string_view read_noun, written_noun;
  std::span<const std::string_view> reasons;
};

// One clause of the summary. Reasons are given by their index in the list
// the clause was made with.
class Tally {
 public:
  Tally(std::string_view read_noun, std::string_view written_noun,
        std::initializer_list<std::string_view> passed_over_reasons = {});
  explicit Tally(const ClauseShape& shape);

  void Read(uint64_t n = 1) { read_ += n; }
  void Written(uint64_t n = 1) { written_ += n; }
  void PassedOver(size_t reason, uint64_t n = 1);

  std::string_view reason(size_t index) const { return reasons_.at(index).first; }
  std::string Text() const;

 private:
  std::string read_noun_, written_noun_;
  uint64_t read_ = 0, written_ = 0, passed_over_ = 0;
  std::vector<std::pair<std::string, uint64_t>> reasons_;
};

// "<program>: <clause>; <clause>" on standard error.
void ReportSummary(std::initializer_list<std::reference_wrapper<const Tally>> clauses);

}  // namespace qlx
