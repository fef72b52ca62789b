/*
 * Gathers output in one shared buffer bound for standard output, and sends problems to standard
 * error.
 */
#include "tools/qlxdump/output.h"

#include <cstdio>
#include <iostream>

namespace qlxdump {

void Output::Flush() {
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
  buffer_.clear();
  std::fflush(stdout);
}

Output& Stdout() {
  static Output output;
  return output;
}

void Report(std::string_view path, std::string_view problem) {
  // Flushed first, so the problem follows the output before it.
  Stdout().Flush();
  std::cerr << "qlxdump: " << path << ": " << problem << "\n";
}

}  // namespace qlxdump
