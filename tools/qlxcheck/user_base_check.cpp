// The user base: USERS.BBS and USERSEXT.BBS side by side, record k of each
// the same user.
#include "common/config.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/streams.h"
#include "users/userbase.h"

namespace qlxcheck {

namespace {

// KOLVARU counts UserIndex from 0 and VAMBELU from 1: the first record
// tells which, and every other follows on.
void CheckPair(uint64_t k, int64_t first_index, const qlx::UserRecord& user, const qlx::UserExtRecord& ext,
               const std::string& users_file, const std::string& ext_file, Findings& findings) {
  if (user.UserName.size() == 0) findings.Add(kind::kEmptyUserName, users_file, k);
  // The CRC is compared as a signed 32-bit value and reported unsigned: a stored -1 shows as
  // 4294967295.
  const auto expected = static_cast<int32_t>(qlx::ComputeNameCrc(user.UserName.view()));
  if (ext.NameCrc != expected)
    findings.Add(kind::kNameCrc, ext_file, k,
                 {{"NameCrc", static_cast<uint32_t>(static_cast<int32_t>(ext.NameCrc))},
                  {"Expected", static_cast<uint32_t>(expected)},
                  {"UserName", Cp437(user.UserName.view())}});
  // With numbering from 1, record 4 must hold UserIndex 5; from 0, it must hold 4.
  const int64_t expected_index = first_index + static_cast<int64_t>(k);
  if (ext.UserIndex != expected_index)
    findings.Add(kind::kUserIndex, ext_file, k,
                 {{"UserIndex", static_cast<int32_t>(ext.UserIndex)}, {"Expected", expected_index}});
}

}  // namespace

void CheckUserBase(const Installation& installation, Findings& findings) {
  const std::string base = qlx::UserBasePath(installation.config);
  const std::string users_dos = base + std::string(qlx::kUsersFile);
  const std::string ext_dos = base + std::string(qlx::kUsersExtFile);
  // Only a base with neither file stops here. If just one is missing, OpenRecords reports it as
  // unreadable and no pair is compared.
  if (!FileThere(users_dos) && !FileThere(ext_dos)) {
    findings.Add(kind::kNoUserBase, Shown(base), std::nullopt);
    return;
  }
  const std::string users_file = Shown(users_dos), ext_file = Shown(ext_dos);
  qlx::records::RecordStream users(sizeof(qlx::UserRecord)), exts(sizeof(qlx::UserExtRecord));
  if (!OpenRecords(users, users_file, findings) || !OpenRecords(exts, ext_file, findings)) return;

  qlx::UserRecord user;
  qlx::UserExtRecord ext;
  int64_t first_index = 0;
  // Ends with the shorter file, so a record without a partner is left to the counts below.
  for (uint64_t k = 0; users.Next(user) && exts.Next(ext); ++k) {
    // Any first value but 1 leaves the count from 0, so a first UserIndex of 7 is itself reported,
    // with 0 expected.
    if (k == 0 && ext.UserIndex == 1) first_index = 1;
    CheckPair(k, first_index, user, ext, users_file, ext_file, findings);
  }

  // The finding sits at the first record without a partner: 10 users and 8 extensions compare
  // records 0 to 7 and report record 8 of the extension file.
  const uint64_t n_users = users.whole_records(), n_exts = exts.whole_records();
  if (n_users > n_exts)
    findings.Add(kind::kNoExtensionRecords, ext_file, n_exts,
                 {{"UsersRecords", n_users}, {"UsersExtRecords", n_exts}});
  if (n_exts > n_users)
    findings.Add(kind::kNoUserRecords, users_file, n_users,
                 {{"UsersRecords", n_users}, {"UsersExtRecords", n_exts}});
}

}  // namespace qlxcheck
