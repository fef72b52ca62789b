// The fields of the system configuration record that the programs read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qlx {

// The configuration record as read: every byte of CONFIG.QLX that counts.
using ConfigRecord = std::array<unsigned char, 6144>;

// Where each field the programs read lies in the record, for those that
// write one (the sample installation, the fuzz targets). The directories
// are counted texts of up to kDirectoryMax characters.
namespace config_offset {
inline constexpr size_t kVersionText = 0;
inline constexpr size_t kMenuPath = 208;
inline constexpr size_t kMessagePath = 452;
inline constexpr size_t kFileBasePath = 513;
inline constexpr size_t kUserBasePath = 757;
inline constexpr size_t kSnowCheck = 1632;
inline constexpr size_t kDefaultUserFlags = 2824;
inline constexpr size_t kDefaultExt30 = 2856;
inline constexpr size_t kDefaultExt60 = 4001;
inline constexpr size_t kDefaultExt105 = 4292;
inline constexpr size_t kDirectoryMax = 60;
// The version text may use every byte up to the menu path.
inline constexpr size_t kVersionTextMax = kMenuPath - kVersionText - 1;
}  // namespace config_offset

// Each field from a record of one's own (the tools read several).
std::string VersionText(const ConfigRecord& config);
std::string MenuPath(const ConfigRecord& config);
std::string MessagePath(const ConfigRecord& config);
std::string FileBasePath(const ConfigRecord& config);
std::string UserBasePath(const ConfigRecord& config);
// The four base folders, each by its field's name, in the record's order.
struct BaseFolder {
  std::string_view field;  // "MenuPath" ...
  std::string path;
};
std::array<BaseFolder, 4> BaseFolders(const ConfigRecord& config);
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
