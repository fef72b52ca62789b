/*
 * Numbers each checked operation and makes one chosen number fail; the settings come from the
 * environment at the first check, and the trace gathers in memory until exit.
 */
#include "platform/fault.h"

#ifdef QLX_FAULT_INJECTION

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/number.h"

namespace dos::fault {
namespace {

struct State {
  long count = 0;
  long fail_at = 0;
  int error = 5;
  std::string trace_path;
  std::string trace;
};

void WriteTrace();

State& Get() {
  static State* state = [] {
    // Never deleted, so the state is still there when WriteTrace runs at exit.
    auto* s = new State;
    if (const char* at = std::getenv("QLX_FAULT_AT")) s->fail_at = ParseNumber(at).value_or(0);
    if (const char* e = std::getenv("QLX_FAULT_ERROR")) s->error = ParseNumber(e).value_or(5);
    if (const char* t = std::getenv("QLX_FAULT_TRACE")) {
      s->trace_path = t;
      std::atexit(WriteTrace);
    }
    return s;
  }();
  return *state;
}

void WriteTrace() {
  State& s = Get();
  if (FILE* f = std::fopen(s.trace_path.c_str(), "w")) {
    std::fwrite(s.trace.data(), 1, s.trace.size(), f);
    std::fclose(f);
  }
}

}  // namespace

int Check(std::string_view operation, std::string_view path) {
  State& s = Get();
  ++s.count;
  if (!s.trace_path.empty()) {
    s.trace += std::to_string(s.count) + " " + std::string(operation) + " " + std::string(path) + "\n";
  }
  // Counting starts at 1, so a fail_at of 0 fails nothing; with 3, the third call alone gets the
  // error and the fourth goes on.
  return s.count == s.fail_at ? s.error : 0;
}

}  // namespace dos::fault

#endif
