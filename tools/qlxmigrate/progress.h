// The console while a step runs: a bar on a terminal that acts on control
// codes, plain lines elsewhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "common/converter.h"

namespace qlxmigrate {

class Progress {
 public:
  // Says which step starts; `expected` console lines of the step (0: not
  // known) make the bar's 100%.
  Progress(bool terminal, size_t number, size_t total, const std::string& command, uint64_t expected,
           const std::string& stdout_path);
  // Draws the bar again, from the lines the step has written so far.
  void Poll();
  // Ends the bar with the step's last line.
  void Done(const std::string& line);

 private:
  double Seconds() const;
  void CountNewLines();

  bool terminal_;
  uint64_t expected_;
  std::string stdout_path_;
  std::chrono::steady_clock::time_point start_;
  std::ifstream in_;
  uint64_t lines_ = 0;
  bool drawn_ = false;
};

// The console lines a converter prints per item, where it prints one each.
uint64_t ExpectedLines(const qlx::Converter* converter, const qlx::SourceCount& c);

}  // namespace qlxmigrate
