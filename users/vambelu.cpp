// VAMBELU: converts a Spitfire SFUSERS.DAT into a new Quilex user base.
#include <string>

#include "common/diagnostics.h"
#include "common/program.h"
#include "common/record.h"
#include "common/routines.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/system.h"
#include "users/converters.h"
#include "users/userbase.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {"\xFE Format: VAMBELU <userbase path>"};

int Main() {
  const uint16_t run_date = PackedToday();
  Say("Spitfire SFUSERS.DAT to Quilex V1.00");
  if (dos::ParamCount() != 1) {
    SayLines(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }
  const std::string source_path = AddBackslash(dos::ParamStr(1)) + "SFUSERS.DAT";
  if (!FileExists(source_path)) {
    Say(source_path);
    ReportNothingConverted(NotFound("SFUSERS.DAT", source_path, SearchError));
    return 0;
  }

  dos::RecordReader<SpitfireUserRecord> source;
  source.Open(source_path);
  CheckUserBaseTargets(source_path, false);
  UserBase user_base;
  user_base.Create(false);

  UserRecord user = ZeroRecord<UserRecord>();
  UserExtRecord ext = NewUserExt(run_date);
  ext.Ext134 = run_date;

  int32_t records_read = 0;
  dos::ConsoleLines progress(std::string(kBullet) + "Converting ");
  Tally users(kVambeluClauses[0]);
  ForEachSourceRecord(source, [&](const SpitfireUserRecord& spitfire) {
    users.Read();
    progress.Write(spitfire.UserName.view());
    UserFromSpitfire(spitfire, user, ext);
    ext.UserIndex = ++records_read;
    user_base.Append(user, ext);
    users.Written();
  });

  user_base.Close();
  source.Close();
  ReportSummary({users});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"vambelu", kUsage}, Main); }
