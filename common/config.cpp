#include "common/config.h"

#include <cstring>

#include "common/record.h"
#include "common/startup.h"

namespace qlx {
namespace {

// Where each field the programs read lies in the configuration record.
constexpr size_t kVersionText = 0;
constexpr size_t kMenuPath = 208;
constexpr size_t kMessagePath = 452;
constexpr size_t kFileBasePath = 513;
constexpr size_t kUserBasePath = 757;
constexpr size_t kSnowCheck = 1632;
constexpr size_t kDefaultUserFlags = 2824;
constexpr size_t kDefaultExt30 = 2856;
constexpr size_t kDefaultExt60 = 4001;
constexpr size_t kDefaultExt105 = 4292;

// The version text may use every byte up to the menu path.
constexpr size_t kVersionTextMax = kMenuPath - kVersionText - 1;

const unsigned char* At(size_t offset) { return SystemConfig.data() + offset; }

std::string DirectoryField(size_t offset) { return FromBytes<Text<60>>(At(offset)).str(); }

uint16_t WordField(size_t offset) { return FromBytes<Word>(At(offset)); }

}  // namespace

std::string VersionText() {
  size_t n = *At(kVersionText);
  if (n > kVersionTextMax) n = kVersionTextMax;
  return std::string(reinterpret_cast<const char*>(At(kVersionText + 1)), n);
}

std::string MenuPath() { return DirectoryField(kMenuPath); }
std::string MessagePath() { return DirectoryField(kMessagePath); }
std::string FileBasePath() { return DirectoryField(kFileBasePath); }
std::string UserBasePath() { return DirectoryField(kUserBasePath); }
bool SnowCheck() { return *At(kSnowCheck) != 0; }
std::array<unsigned char, 4> DefaultUserFlags() { return FromBytes<Bytes<4>>(At(kDefaultUserFlags)); }
uint16_t DefaultExt30() { return WordField(kDefaultExt30); }
uint16_t DefaultExt60() { return WordField(kDefaultExt60); }
std::array<unsigned char, 5> DefaultExt105() { return FromBytes<Bytes<5>>(At(kDefaultExt105)); }

}  // namespace qlx
