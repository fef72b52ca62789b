/*
 * Picks single settings out of the raw bytes of a configuration record, using the offsets in
 * config_offset. The functions that take a record do the decoding through a few small helpers, and
 * their namesakes without arguments pass them SystemConfig, so those answer with whatever that
 * record holds at the time of the call. Results are returned by value and nothing here changes a
 * record.
 */
#include "common/config.h"

#include <cstring>

#include "common/record.h"
#include "common/startup.h"

namespace qlx {
namespace {

using namespace config_offset;

// Does no range check: the offset and the whole field behind it must lie inside the record.
const unsigned char* At(const ConfigRecord& config, size_t offset) { return config.data() + offset; }

// The path comes back as the field holds it; no backslash is added or removed here.
std::string DirectoryField(const ConfigRecord& config, size_t offset) {
  return FromBytes<Text<60>>(At(config, offset)).str();
}

// A direct cast to a uint16_t pointer would require an aligned address.
uint16_t WordField(const ConfigRecord& config, size_t offset) { return FromBytes<Word>(At(config, offset)); }

}  // namespace

// Stops the build if the record type and the size used for the system configuration ever drift
// apart.
static_assert(sizeof(ConfigRecord) == kSystemConfigSize);

// The first byte is the count of the characters after it. A count above kVersionTextMax is cut to
// that limit, so a damaged record cannot make the copy run on into the bytes behind the field.
std::string VersionText(const ConfigRecord& config) {
  size_t n = *At(config, kVersionText);
  if (n > kVersionTextMax) n = kVersionTextMax;
  return std::string(reinterpret_cast<const char*>(At(config, kVersionText + 1)), n);
}

std::string MenuPath(const ConfigRecord& config) { return DirectoryField(config, kMenuPath); }
std::string MessagePath(const ConfigRecord& config) { return DirectoryField(config, kMessagePath); }
std::string FileBasePath(const ConfigRecord& config) { return DirectoryField(config, kFileBasePath); }
std::string UserBasePath(const ConfigRecord& config) { return DirectoryField(config, kUserBasePath); }
// Pairs each path with the name of its setting, in a fixed order that callers can index.
std::array<BaseFolder, 4> BaseFolders(const ConfigRecord& config) {
  return {{{"MenuPath", MenuPath(config)},
           {"MessagePath", MessagePath(config)},
           {"FileBasePath", FileBasePath(config)},
           {"UserBasePath", UserBasePath(config)}}};
}
// Any byte other than 0 counts as on, not just 1.
bool SnowCheck(const ConfigRecord& config) { return *At(config, kSnowCheck) != 0; }
std::array<unsigned char, 4> DefaultUserFlags(const ConfigRecord& config) {
  return FromBytes<Bytes<4>>(At(config, kDefaultUserFlags));
}
uint16_t DefaultExt30(const ConfigRecord& config) { return WordField(config, kDefaultExt30); }
uint16_t DefaultExt60(const ConfigRecord& config) { return WordField(config, kDefaultExt60); }
std::array<unsigned char, 5> DefaultExt105(const ConfigRecord& config) {
  return FromBytes<Bytes<5>>(At(config, kDefaultExt105));
}

std::string VersionText() { return VersionText(SystemConfig); }
std::string MenuPath() { return MenuPath(SystemConfig); }
std::string MessagePath() { return MessagePath(SystemConfig); }
std::string FileBasePath() { return FileBasePath(SystemConfig); }
std::string UserBasePath() { return UserBasePath(SystemConfig); }
bool SnowCheck() { return SnowCheck(SystemConfig); }
std::array<unsigned char, 4> DefaultUserFlags() { return DefaultUserFlags(SystemConfig); }
uint16_t DefaultExt30() { return DefaultExt30(SystemConfig); }
uint16_t DefaultExt60() { return DefaultExt60(SystemConfig); }
std::array<unsigned char, 5> DefaultExt105() { return DefaultExt105(SystemConfig); }

}  // namespace qlx
