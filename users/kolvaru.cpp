// KOLVARU: converts an RBBS-PC user file into a new Quilex user base.
#include <span>
#include <string>

#include "common/config.h"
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

constexpr std::string_view kUsage[] = {
    "Format : KOLVARU <RBBSUSERBASE>",
    "eg : KOLVARU C:\\RBBS\\USERS.DEF",
};

int Main() {
  dos::ConsoleWriteLine(std::string(kBullet) + "RBBS to Quilex User Base Converter V" + VersionText());
  dos::ConsoleWriteLine();
  // Leaves before any file is opened, whether there are too few arguments or too many.
  if (dos::ParamCount() != 1) {
    dos::ConsoleWriteLine("Incorrect Command Line");
    SayLines(kUsage);
    ReportNothingConverted(WrongArgumentCount("1"));
    return 0;
  }

  // One user and one ext serve all records: UserFromRbbs overwrites just the fields it converts,
  // so the defaults set here carry into every user written.
  UserRecord user = ZeroRecord<UserRecord>();
  user.Attribute2 = 0x02;
  user.UserFlags = DefaultUserFlags();
  UserExtRecord ext = NewUserExt(PackedToday());
  ext.Ext30 = DefaultExt30();
  ext.Ext54 = 24;
  ext.Ext60 = DefaultExt60();

  const std::string source_path = dos::ParamStr(1);
  dos::RecordReader<RbbsUserRecord> source;
  source.Open(source_path);
  // Stands before Create, so a run that ends in this check has not begun a new user base.
  CheckUserBaseTargets(source_path, true);
  UserBase user_base;
  user_base.Create(true);

  int32_t users_written = 0;
  dos::ConsoleLines progress("User... ");
  Tally users(kKolvaruClauses[0]);
  ForEachSourceRecord(source, [&](const RbbsUserRecord& rbbs) {
    users.Read();
    // The return leaves only the lambda: the record is tallied under its reason, and nothing is
    // appended.
    if (std::optional<size_t> why = KolvaruPassesOver(rbbs)) {
      users.PassedOver(*why);
      return;
    }
    UserFromRbbs(rbbs, user, ext);
    // The name test let only printable ASCII through.
    progress.WritePlain(std::span(user.UserName.chars).first<dos::ConsoleLines::kPlainField>(),
                        user.UserName.size());
    // Counts users written, not records read: if the second of three records is passed over, the
    // others get 0 and 1.
    ext.UserIndex = users_written++;
    user_base.Append(user, ext);
    users.Written();
  });

  // Both files are closed before the summary, so it is not reported while output is still open.
  source.Close();
  user_base.Close();
  ReportSummary({users});
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"kolvaru", kUsage}, Main); }
