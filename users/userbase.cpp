#include "users/userbase.h"

#include <array>

#include "common/config.h"
#include "common/routines.h"
#include "common/run_sources.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/upcase.h"

namespace qlx {
namespace {

// The table of the reflected CRC-32 of IEEE 802.3 (polynomial 0xEDB88320),
// worked out by the compiler.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
    table[i] = r;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();
static_assert(kCrcTable[0] == 0 && kCrcTable[1] == 0x77073096u && kCrcTable[255] == 0x2D02EF8Du);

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
  uint32_t r = 0xFFFFFFFFu;
  for (char c : name) {
    auto b = static_cast<unsigned char>(dos::UpCase(c));
    r = kCrcTable[(r ^ b) & 0xFF] ^ (r >> 8);
  }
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
