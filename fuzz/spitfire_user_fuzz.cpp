// SFUSERS.DAT records of arbitrary bytes through the conversion into the
// user record pair, one after another through the same buffers.
#include "common/record.h"
#include "fuzz/fuzz_support.h"
#include "users/userbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qlx::UserRecord user = qlx::ZeroRecord<qlx::UserRecord>();
  qlx::UserExtRecord ext = qlx::NewUserExt(0);
  fuzz::ForEachRecord<qlx::SpitfireUserRecord>(data, size, [&](const qlx::SpitfireUserRecord& sf) {
    qlx::UserFromSpitfire(sf, user, ext);
    FUZZ_CHECK(fuzz::Sound(user.UserName, 30));
    FUZZ_CHECK(fuzz::Sound(user.Alias, 30));
    FUZZ_CHECK(fuzz::Sound(user.Password, 15));
    FUZZ_CHECK(fuzz::Sound(user.PhoneNumber2, 14));
    FUZZ_CHECK(fuzz::Sound(ext.Location, 25));
    FUZZ_CHECK(user.Security <= 0x7FFF);
    qlx::ComputeNameCrc(user.UserName.str());
  });
  return 0;
}
