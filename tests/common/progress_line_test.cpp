// The progress line said per record: the same bytes as the line made whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/program.h"
#include "platform/console.h"

namespace {

TEST(ProgressLine, SaysTheBulletTheTextAndTheNumber) {
  struct Case {
    const char* text;
    int32_t number;
  } const cases[] = {
      {"Processing Message ", 12345}, {"Processing Message ", 7},  // fewer digits than the last
      {"Message Board ", 0},          {"Message Board ", -1},     {"M\x81ller ", INT32_MIN}, {"", INT32_MAX},
  };
  qlx::ProgressLine line("Processing Message ");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + std::to_string(c.number));
    const std::string expected =
        dos::Cp437ToUtf8(std::string("\xFE ") + c.text + std::to_string(c.number)) + "\n";
    testing::internal::CaptureStdout();
    if (std::string(c.text) == "Processing Message ") line.Say(c.number);
    else qlx::ProgressLine(c.text).Say(c.number);
    dos::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

}  // namespace
