// Program-wide state found at start-up, and the start-up itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qlx {

inline constexpr size_t kSystemConfigSize = 6144;

extern std::string SystemPath;  // upper case, ending in a backslash
extern uint8_t NodeNumber;      // 1 to 250
extern std::array<unsigned char, kSystemConfigSize> SystemConfig;
extern std::string SystemConfigFile;  // the file SystemConfig was read from

// Sets up the console and reads the system configuration; ends the program
// with its message when the configuration cannot be found.
void CommonStartUp();
void ReadSystemConfig();

// The node-number rule: no number or below 1 gives 1, above 250 gives 250.
uint8_t NodeNumberFrom(std::string_view text);

}  // namespace qlx
