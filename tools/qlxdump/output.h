// Where qlxdump writes: standard output through one large buffer (a dump
// of a large base is millions of lines), and its problems to standard
// error, each after what the output holds so far.
#pragma once

#include <string>
#include <string_view>

namespace qlxdump {

class Output {
 public:
  ~Output() { Flush(); }
  std::string& buffer() { return buffer_; }
  void MaybeFlush() {
    if (buffer_.size() >= kLimit) Flush();
  }
  void Flush();

 private:
  static constexpr size_t kLimit = 1 << 20;
  std::string buffer_;
};

Output& Stdout();

// "qlxdump: <path>: <problem>" on standard error.
void Report(std::string_view path, std::string_view problem);

}  // namespace qlxdump
