/*
 * Keeps the command line from InitPlatform for ParamCount and ParamStr, and wraps environment,
 * local time, sleeping and the current directory; until InitPlatform has run there are no
 * arguments.
 */
#include "platform/system.h"

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace dos {
namespace {
std::vector<std::string> arguments;
}

void InitPlatform(int argc, char** argv) {
  arguments.assign(argv, argv + argc);
  // A write beyond the file size limit, or to a closed pipe, is an error to
  // report, not a reason to die silently.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

int ParamCount() { return arguments.empty() ? 0 : static_cast<int>(arguments.size()) - 1; }

std::string ParamStr(int index) {
  // Index 0 gives the program name; an index out of range gives an empty text, not an error.
  if (index < 0 || index >= static_cast<int>(arguments.size())) return {};
  return arguments[static_cast<size_t>(index)];
}

std::string GetEnv(std::string_view name) {
  const char* v = std::getenv(std::string(name).c_str());
  return v ? std::string(v) : std::string();
}

DateTime Now() {
  time_t t = std::time(nullptr);
  struct tm tm;
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void Delay(unsigned milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string CurrentDirectory() {
  // Asked for once and kept: a later chdir does not show. The buffer doubles from 4096 bytes up to
  // 1 MiB while getcwd fails.
  static std::string cwd = [] {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr && buf.size() < (1u << 20)) buf.resize(buf.size() * 2);
    return std::string(buf.data());
  }();
  return cwd;
}

}  // namespace dos
