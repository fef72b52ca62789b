// The fault sweep: a program runs once on a small fixture to count its file
// operations, then once more per operation (and per error that operation
// can meet) with that operation failing. Each program is one row of a table:
// how its fixture is built, how it is called, and how it meets the failure
// of each operation where it does not simply end with the run-time error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"

namespace sweep {

using harness::Bytes;

// How a run ends when one operation failed.
enum class Ending {
  kRunTimeError,  // "Runtime error E at <operation> <path>." and exit code E
  kRefusal,       // a message of the program's own, its exit code, nothing more
  kSame,          // tried again or not affected: the run is the full run
  kPassedOver,    // a failed search made a name look absent; the run finishes
  kFailsLater,    // the run ends with the run-time error of a later operation
};

struct Expect {
  Ending ending = Ending::kRunTimeError;
  std::string text;   // kRefusal: the line (UTF-8); kFailsLater: "operation path-pattern"
  int exit_code = 0;  // kRefusal
};

inline Expect RunTimeError() { return {Ending::kRunTimeError, "", 0}; }
inline Expect Refusal(std::string line, int exit_code) {
  return {Ending::kRefusal, std::move(line), exit_code};
}
inline Expect Same() { return {Ending::kSame, "", 0}; }
inline Expect PassedOver() { return {Ending::kPassedOver, "", 0}; }
inline Expect FailsLater(std::string operation_and_pattern) {
  return {Ending::kFailsLater, std::move(operation_and_pattern), 0};
}

// The first rule whose operation and path pattern match a failed operation
// says how the run ends. Patterns are matched without regard to case, with
// '/' for either separator and '~' for the tree's root; '*' and '?' as in
// the shell. An operation no rule names ends with the run-time error,
// except a search: every search must be named.
struct Rule {
  std::string operation;
  std::string pattern;
  Expect expect;
};

// A file the program writes (pattern relative to the tree's root).
struct Target {
  std::string pattern;
  size_t record_size = 1;
  // Bytes of each record that differ between runs (a time stamp of the
  // run): offset and count.
  std::vector<std::pair<size_t, size_t>> varying;
  // For a file whose records are rewritten in place: what a record of the
  // full run looked like before it was rewritten. Empty: the file grows
  // by appending, and what a failed run leaves is a prefix.
  std::function<Bytes(const Bytes& full_record)> before_rewrite;
};

struct Program {
  std::string name;
  std::function<void(harness::Installation&)> build;  // sources and earlier targets
  std::function<std::vector<std::string>(const harness::Installation&)> args;
  std::string stdin_text;
  std::map<std::string, std::string> env;  // '~' in a value: the tree's root
  std::string closing;                     // the closing line (UTF-8), "" for none
  std::vector<Rule> rules;
  std::vector<Target> targets;
  // A check of what any run, failed or not, leaves behind.
  std::function<void(const harness::TempTree&)> check_tree;
  int shards = 1;  // CTest tests the runs are spread over
};

// Every program of the suite, each with its fixture.
const std::vector<Program>& Programs();
const Program& ProgramNamed(std::string_view name);

// Which operations of the full run a sweep fails, and with which errors.
struct Selection {
  int shard = 0;                // the operations n with (n - 1) % shards == shard
  std::vector<int> errors;      // empty: the errors each kind of operation meets
  bool first_and_last = false;  // of the operations of one kind on one path, only these two
};

// Runs the sweep: every selected operation failed in turn, and judged by
// the program's rules.
void SweepProgram(const Program& program, const Selection& selection);

// For targeted tests of a few runs: one run on a fresh fixture.
using Files = std::map<std::string, std::pair<Bytes, int64_t>>;  // relative path: bytes, mtime

struct Operation {
  long number = 0;
  std::string kind;  // open, create, read, write, seek, close, mkdir, search
  std::string path;  // as the program spelt it
};

struct RunRecord {
  harness::RunResult result;
  Files before, after;
  std::string root;
  std::vector<Operation> trace;  // only when asked for
};

// `fault_env` names the operation to fail (QLX_FAULT_AT, QLX_FAULT_ERROR);
// empty for the full run.
RunRecord RunOnce(const Program& program, const std::map<std::string, std::string>& fault_env,
                  bool want_trace);

// The path as the rules see it: the root as '~', '/' for a separator.
std::string RulePath(const std::string& path, const std::string& root);
// A rule's pattern matched against such a path.
bool Matches(const std::string& pattern, const std::string& text);
// The run-time error's line without the Linux path in parentheses that
// follows the path as the program spelt it.
std::string WithoutLinuxPath(const std::string& err);

}  // namespace sweep
