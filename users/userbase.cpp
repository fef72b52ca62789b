#include "users/userbase.h"

#include <array>
#include <utility>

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

// The first kCount lanes of `bytes` (1 to 8), the first byte in the
// lowest lane: lane i takes table kCount-1-i, and what the register holds
// beyond them moves down by kCount bytes.
template <size_t kCount>
uint32_t CrcLanes(uint32_t r, uint64_t bytes) {
  const uint64_t w = bytes ^ r;
  uint32_t next = kCount < 4 ? static_cast<uint32_t>(uint64_t{r} >> (8 * kCount)) : 0;
  [&]<size_t... kLane>(std::index_sequence<kLane...>) {
    ((next ^= kCrc[kCount - 1 - kLane][(w >> (8 * kLane)) & 0xFF]), ...);
  }
  (std::make_index_sequence<kCount>{});
  return next;
}

// The last 1 to 7 bytes of a name of eight or more: the top lanes of its
// last eight.
uint32_t CrcRest(uint32_t r, uint64_t last_eight, size_t rest) {
  if (rest == 0) return r;
  const uint64_t w = last_eight >> (8 * (8 - rest));
  switch (rest) {
    case 1:
      return CrcLanes<1>(r, w);
    case 2:
      return CrcLanes<2>(r, w);
    case 3:
      return CrcLanes<3>(r, w);
    case 4:
      return CrcLanes<4>(r, w);
    case 5:
      return CrcLanes<5>(r, w);
    case 6:
      return CrcLanes<6>(r, w);
    default:
      return CrcLanes<7>(r, w);
  }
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
  const size_t n = name.size();
  uint32_t r = 0xFFFFFFFFu;
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      r = CrcByte(r, static_cast<unsigned char>(dos::UpCase(static_cast<char>(p[i]))));
    return r;
  }
  size_t i = 0;
  for (; i + 8 <= n; i += 8) r = CrcLanes<8>(r, dos::UpCaseLanes(dos::LoadLanes(p + i)));
  return CrcRest(r, dos::UpCaseLanes(dos::LoadLanes(p + n - 8)), n - i);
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
