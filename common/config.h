// The fields of the system configuration record that the programs read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qlx {

std::string VersionText();
std::string MenuPath();
std::string MessagePath();
std::string FileBasePath();
std::string UserBasePath();
bool SnowCheck();
std::array<unsigned char, 4> DefaultUserFlags();
uint16_t DefaultExt30();
uint16_t DefaultExt60();
std::array<unsigned char, 5> DefaultExt105();

}  // namespace qlx
