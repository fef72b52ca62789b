// RBBS user records of arbitrary bytes through the user test and the
// conversion into the user record pair, one after another through the same
// buffers as the converter's loop.
#include "common/record.h"
#include "fuzz/fuzz_support.h"
#include "users/userbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qlx::UserRecord user = qlx::ZeroRecord<qlx::UserRecord>();
  qlx::UserExtRecord ext = qlx::NewUserExt(0);
  fuzz::ForEachRecord<qlx::RbbsUserRecord>(data, size, [&](const qlx::RbbsUserRecord& rbbs) {
    if (!qlx::IsRbbsUserName(rbbs.Name)) return;
    qlx::UserFromRbbs(rbbs, user, ext);
    FUZZ_CHECK(fuzz::Sound(user.UserName, 30));
    FUZZ_CHECK(fuzz::Sound(user.Password, 15));
    FUZZ_CHECK(fuzz::Sound(ext.Location, 24));
    FUZZ_CHECK(user.Security <= 0x7FFF);
    // The last call is a real moment: a month 1 to 12, a day 1 to 31, an
    // hour below 24 and a minute below 60.
    const uint32_t t = ext.LastCallTime;
    const unsigned month = (t >> 21) & 0x0F, day = (t >> 16) & 0x1F;
    FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1);
    FUZZ_CHECK(((t >> 11) & 0x1F) < 24 && ((t >> 5) & 0x3F) < 60 && (t & 0x1F) == 0);
    qlx::ComputeNameCrc(user.UserName.str());
  });
  return 0;
}
