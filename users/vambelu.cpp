// VAMBELU: converts a Spitfire SFUSERS.DAT into a new Quilex user base.
#include <string>

#include "common/program.h"
#include "common/record.h"
#include "common/routines.h"
#include "platform/file.h"
#include "platform/system.h"
#include "users/userbase.h"

namespace qlx {
namespace {

// A counter that does not fit a word is dropped rather than cut or capped.
uint16_t WordOrZero(int32_t value) {
  return value >= 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

int Main() {
  const uint16_t run_date = PackedSystemDate();
  Say("Spitfire SFUSERS.DAT to Quilex V1.00");
  if (dos::ParamCount() != 1) {
    Say("Format: VAMBELU <userbase path>");
    return 0;
  }
  const std::string source_path = AddBackslash(dos::ParamStr(1)) + "SFUSERS.DAT";
  if (!FileExists(source_path)) {
    Say(source_path);
    return 0;
  }

  dos::File source(sizeof(SpitfireUserRecord));
  source.Open(source_path, dos::OpenMode::kReadCompat);
  if (RefuseSourceAsTarget(source_path, false)) return 1;
  CreateUserBase(false);

  UserRecord user = ZeroRecord<UserRecord>();
  UserExtRecord ext = NewUserExt(run_date);
  ext.Ext134 = run_date;

  SpitfireUserRecord spitfire;
  int32_t records_read = 0;
  while (!source.AtEnd()) {
    source.Read(spitfire);
    Say("Converting " + spitfire.UserName.str());
    user.UserName.set_zero_filled(spitfire.UserName.str());
    user.Alias = user.UserName;
    ext.Location.set_zero_filled(spitfire.Location.str());
    user.Password.set_zero_filled(spitfire.Password.str());
    user.PhoneNumber2.set_zero_filled(TrimTrailing(spitfire.PhoneNumber.str()));
    user.Security = SecurityFrom(spitfire.Security);
    ext.Ext38 = WordOrZero(spitfire.Counter116);
    ext.Ext44 = WordOrZero(spitfire.Counter120);
    ext.Ext46 = spitfire.Counter124;
    ext.Ext50 = spitfire.Counter128;
    ext.Ext36 = spitfire.Counter132;
    ext.Ext54 = spitfire.Setting270;
    ext.UserIndex = ++records_read;
    AppendUser(user, ext);
  }

  CloseUserBase();
  source.Close();
  return 0;
}

}  // namespace
}  // namespace qlx

int main(int argc, char** argv) { return qlx::RunProgram(argc, argv, qlx::Main); }
