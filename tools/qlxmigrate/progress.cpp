/*
 * Shows how far a running step is by counting the line ends in its output file. The constructor
 * announces the step and starts the clock, each Poll reads what was added and redraws one line in
 * place, and Done wipes that line for the closing one. Off a terminal Poll does nothing.
 */
#include "tools/qlxmigrate/progress.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace qlxmigrate {

Progress::Progress(bool terminal, size_t number, size_t total, const std::string& command, uint64_t expected,
                   const std::string& stdout_path)
    : terminal_(terminal),
      expected_(expected),
      stdout_path_(stdout_path),
      start_(std::chrono::steady_clock::now()) {
  std::cout << "step " << number << "/" << total << ": " << command << std::endl;
}

void Progress::Poll() {
  if (!terminal_) return;
  CountNewLines();
  const double seconds = Seconds();
  std::ostringstream bar;
  bar << "\r  [";
  constexpr int kWidth = 30;
  if (expected_ > 0) {
    // A step may print more than expected; the cap keeps the bar within its 30 cells. 50 of 200
    // lines fill 50 * 30 / 200 = 7.
    uint64_t done = std::min(lines_, expected_);
    int filled = static_cast<int>(done * kWidth / expected_);
    bar << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(kWidth - filled), '.') << "] " << std::setw(3)
        << done * 100 / expected_ << "%  " << lines_ << "/" << expected_;
  } else {
    // With no total, a mark moves ten cells a second and starts over every three.
    int at = static_cast<int>(seconds * 10) % kWidth;
    bar << std::string(static_cast<size_t>(at), '.') << '#'
        << std::string(static_cast<size_t>(kWidth - at - 1), '.') << "] " << lines_ << " lines";
  }
  bar << std::fixed << std::setprecision(1) << "  " << seconds << " s\033[K";
  std::cout << bar.str() << std::flush;
  drawn_ = true;
}

void Progress::Done(const std::string& line) {
  if (drawn_) std::cout << "\r\033[K";
  std::cout << "  " << line << std::endl;
}

double Progress::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void Progress::CountNewLines() {
  if (!in_.is_open()) in_.open(stdout_path_, std::ios::binary);
  // The last poll ended at end of file; unless that state is cleared, every later read fails.
  in_.clear();
  char buffer[4096];
  while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0)
    lines_ += static_cast<uint64_t>(std::count(buffer, buffer + in_.gcount(), '\n'));
}

uint64_t ExpectedLines(const qlx::Converter* converter, const qlx::SourceCount& c) {
  return converter != nullptr && converter->line_per_item ? c.read - c.PassedOverTotal() : 0;
}

}  // namespace qlxmigrate
