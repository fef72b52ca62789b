// The fields of the system configuration record that the programs read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qlx {

// The configuration record as read: every byte of CONFIG.QLX that counts.
using ConfigRecord = std::array<unsigned char, 6144>;

// Each field from a record of one's own (the tools read several).
std::string VersionText(const ConfigRecord& config);
std::string MenuPath(const ConfigRecord& config);
std::string MessagePath(const ConfigRecord& config);
std::string FileBasePath(const ConfigRecord& config);
std::string UserBasePath(const ConfigRecord& config);
bool SnowCheck(const ConfigRecord& config);
std::array<unsigned char, 4> DefaultUserFlags(const ConfigRecord& config);
uint16_t DefaultExt30(const ConfigRecord& config);
uint16_t DefaultExt60(const ConfigRecord& config);
std::array<unsigned char, 5> DefaultExt105(const ConfigRecord& config);

// The same fields of the run's SystemConfig.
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
