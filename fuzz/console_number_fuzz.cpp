// The console number reader against a model of it, over typed input of any
// bytes: blanks and line ends before a number are passed over, a number
// ends at a blank or a line end, the rest of its line is dropped, the end
// of input or a ^Z where a number would start ends the reading, and text
// that is no number ends the run with error 106. The reader takes its
// input from stdin and a bad number ends the process, so each input is
// read in a child process of its own.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/console.h"
#include "platform/number.h"

namespace {

// A token longer than this is no number however it reads.
constexpr size_t kLongestToken = 255;

struct Reading {
  std::vector<int32_t> numbers;
  bool bad_number = false;  // the reading ended with error 106
  bool undecided = false;   // the reading reached a token beyond the bound
};

bool Blank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

Reading Model(std::string_view in) {
  Reading r;
  size_t i = 0;
  for (;;) {
    while (i < in.size() && Blank(in[i])) ++i;
    if (i == in.size() || in[i] == 0x1A) return r;
    size_t start = i;
    while (i < in.size() && !Blank(in[i])) ++i;
    std::string_view token = in.substr(start, i - start);
    while (i < in.size() && in[i] != '\n') ++i;
    if (i < in.size()) ++i;
    if (token.size() > kLongestToken) {
      r.undecided = true;
      return r;
    }
    std::optional<int32_t> n = dos::ParseNumber(token);
    if (!n) {
      r.bad_number = true;
      return r;
    }
    r.numbers.push_back(*n);
  }
}

int Memory(const char* name) {
  int fd = memfd_create(name, 0);
  if (fd < 0) std::abort();
  return fd;
}

std::string Contents(int fd) {
  std::string s;
  char chunk[4096];
  if (lseek(fd, 0, SEEK_SET) != 0) std::abort();
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) s.append(chunk, static_cast<size_t>(n));
  return s;
}

// How a child that the run-time error ended leaves: at once, before the
// fuzzer's and the leak checker's exit handlers, which are not for it.
constexpr int kEndedByExit = 77;

[[noreturn]] void ReadNumbers(int in, int out, int err) {
  std::atexit([] { _exit(kEndedByExit); });
  int null = ::open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(in, 0) < 0 || dup2(null, 1) < 0 || dup2(err, 2) < 0) _exit(99);
  int32_t value;
  while (dos::ConsoleReadNumber(value))
    if (write(out, &value, sizeof value) != sizeof value) _exit(98);
  _exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string_view typed(reinterpret_cast<const char*>(data), size);
  int in = Memory("typed"), out = Memory("numbers"), err = Memory("stderr");
  if (write(in, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) std::abort();
  if (lseek(in, 0, SEEK_SET) != 0) std::abort();

  pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) ReadNumbers(in, out, err);
  int status = 0;
  while (waitpid(child, &status, 0) != child)
    if (errno != EINTR) std::abort();
  const std::string numbers = Contents(out), stderr_text = Contents(err);
  close(in);
  close(out);
  close(err);

  const Reading expected = Model(typed);
  std::vector<int32_t> read(numbers.size() / sizeof(int32_t));
  if (!read.empty()) std::memcpy(read.data(), numbers.data(), read.size() * sizeof(int32_t));
  FUZZ_CHECK(numbers.size() % sizeof(int32_t) == 0);
  if (expected.undecided) {
    // Up to the long token the reading is as the model's.
    FUZZ_CHECK(read.size() >= expected.numbers.size());
    FUZZ_CHECK(std::equal(expected.numbers.begin(), expected.numbers.end(), read.begin()));
    return 0;
  }
  FUZZ_CHECK(read == expected.numbers);
  if (expected.bad_number) {
    FUZZ_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == kEndedByExit);
    FUZZ_CHECK(stderr_text == "Runtime error 106 at read console input.\n");
  } else {
    FUZZ_CHECK(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    FUZZ_CHECK(stderr_text.empty());
  }
  return 0;
}
