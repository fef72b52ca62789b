#include "users/userbase.h"

#include <array>

#include "common/config.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "platform/file.h"
#include "platform/lanes.h"
#include "platform/system.h"
#include "platform/upcase.h"

namespace qlx {
namespace {

// The tables of the reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320),
// worked out by the compiler: table 0 is a byte's, table k the same byte's
// followed by k zero bytes, so that eight bytes take one step (slicing by
// eight) instead of eight.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    tables[0][i] = r;
  }
  for (size_t k = 1; k < 8; ++k)
    for (size_t i = 0; i < 256; ++i)
      tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
  return tables;
}
constexpr CrcTables kCrc = MakeCrcTables();
static_assert(kCrc[0][0] == 0 && kCrc[0][1] == 0x77073096u && kCrc[0][255] == 0x2D02EF8Du);

uint32_t CrcByte(uint32_t r, unsigned char b) { return kCrc[0][(r ^ b) & 0xFF] ^ (r >> 8); }

// Eight bytes, the first in the lowest lane.
uint32_t CrcEight(uint32_t r, uint64_t bytes) {
  const uint64_t w = bytes ^ r;
  auto at = [w](int lane) { return static_cast<size_t>((w >> (8 * lane)) & 0xFF); };
  return kCrc[7][at(0)] ^ kCrc[6][at(1)] ^ kCrc[5][at(2)] ^ kCrc[4][at(3)] ^ kCrc[3][at(4)] ^
         kCrc[2][at(5)] ^ kCrc[1][at(6)] ^ kCrc[0][at(7)];
}

std::string UserBaseFile(std::string_view name) { return UserBasePath() + std::string(name); }

}  // namespace

UserExtRecord NewUserExt(uint16_t run_date) {
  UserExtRecord ext = ZeroRecord<UserExtRecord>();
  ext.Ext105 = DefaultExt105();
  ext.Ext122 = 1900;
  ext.Ext126 = {0xFF, 0xFF, 0xFF, 0xFF};
  ext.Ext130 = run_date;
  ext.Ext132 = run_date;
  ext.Ext136 = 32;
  ext.Ext137 = 40;
  ext.Ext139 = 1;
  ext.Ext141 = 1;
  return ext;
}

void CheckUserBaseTargets(std::string_view source, bool with_last_comb) {
  RunSources sources;
  sources.Add(source);
  for (std::string_view name : {kLastCombFile, kUsersExtFile, kUsersFile}) {
    if (name == kLastCombFile && !with_last_comb) continue;
    sources.CheckTarget(UserBaseFile(name));
  }
}

void UserBase::Create(bool with_last_comb) {
  if (with_last_comb) {
    dos::ByteWriter last_comb;
    last_comb.Create(UserBaseFile(kLastCombFile));
    last_comb.Close();
    users_ext_.Create(UserBaseFile(kUsersExtFile));
    users_.Create(UserBaseFile(kUsersFile));
  } else {
    users_.Create(UserBaseFile(kUsersFile));
    users_ext_.Create(UserBaseFile(kUsersExtFile));
  }
}

uint32_t ComputeNameCrc(std::string_view name) {
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size();
  uint32_t r = 0xFFFFFFFFu;
  for (; n >= 8; p += 8, n -= 8) r = CrcEight(r, dos::UpCaseLanes(dos::LoadLanes(p)));
  for (; n > 0; ++p, --n) r = CrcByte(r, static_cast<unsigned char>(dos::UpCase(static_cast<char>(*p))));
  return r;
}

void UserBase::Append(const UserRecord& user, UserExtRecord& ext) {
  ext.NameCrc = static_cast<int32_t>(ComputeNameCrc(user.UserName.view()));
  users_.Write(user);
  users_ext_.Write(ext);
}

void UserBase::Close() {
  users_.Close();
  users_ext_.Close();
}

}  // namespace qlx
