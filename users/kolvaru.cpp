// KOLVARU: converts an RBBS-PC user file into a new Quilex user base.
#include <optional>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/program.h"
#include "common/record.h"
#include "common/routines.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/number.h"
#include "platform/system.h"
#include "users/userbase.h"

namespace qlx {
namespace {

template <size_t N>
std::string Chars(const Bytes<N>& field, size_t count = N) {
  return std::string(reinterpret_cast<const char*>(field.data()), count);
}

// RBBS leaves unused and deleted records with names that no caller could
// have typed; only names of letters (and the six characters between Z and
// a) and blanks, not starting with a blank, are users.
bool IsUserName(const Bytes<31>& name) {
  if (name[0] == ' ') return false;
  for (unsigned char c : name)
    if (c != ' ' && (c < 0x41 || c > 0x7A)) return false;
  return true;
}

std::optional<int32_t> Number(const Bytes<2>& digits) { return dos::ParseNumber(Chars(digits)); }

// The year field holds the last two digits only. Boards kept running after
// 1999 store 2005 as 05, so 80 to 99 are the 1900s and 00 to 79 the 2000s.
std::optional<int32_t> Year(const Bytes<2>& last_two_digits) {
  std::optional<int32_t> year = dos::ParseNumber("19" + Chars(last_two_digits));
  if (year && *year < 1980) *year += 100;
  return year;
}

// An hour or minute that is no number or out of range counts as 0; so does
// a negative one, which would spill into the neighbouring bits of the time.
int TimePart(std::optional<int32_t> value, int max) {
  return value && *value >= 0 && *value <= max ? *value : 0;
}

// The last call as a DOS date-time; a date that is unusable is replaced by
// today's, the time still counts.
uint32_t LastCallTime(const RbbsUserRecord& rbbs) {
  std::optional<int32_t> year = Year(rbbs.LastCallYear);
  std::optional<int32_t> month = Number(rbbs.LastCallMonth);
  std::optional<int32_t> day = Number(rbbs.LastCallDay);
  int hour = TimePart(Number(rbbs.LastCallHour), 23);
  int minute = TimePart(Number(rbbs.LastCallMinute), 59);
  bool usable = year && month && day && *month >= 1 && *day >= 1 &&
                ValidDate(static_cast<uint16_t>(*year), static_cast<uint16_t>(*month),
                          static_cast<uint16_t>(*day));
  if (!usable) {
    dos::DateTime today = dos::Now();
    year = today.year;
    month = today.month;
    day = today.day;
  }
  return PackDosDateTime(*year, *month, *day, hour, minute, 0);
}

int Main() {
  dos::ConsoleWriteLine(std::string(kBullet) + "RBBS to Quilex User Base Converter V" + VersionText());
  dos::ConsoleWriteLine();
  if (dos::ParamCount() != 1) {
    dos::ConsoleWriteLine("Incorrect Command Line");
    dos::ConsoleWriteLine("Format : KOLVARU <RBBSUSERBASE>");
    dos::ConsoleWriteLine("eg : KOLVARU C:\\RBBS\\USERS.DEF");
    return 0;
  }

  UserRecord user = ZeroRecord<UserRecord>();
  user.Attribute2 = 0x02;
  user.UserFlags = DefaultUserFlags();
  UserExtRecord ext = NewUserExt(PackedSystemDate());
  ext.Ext30 = DefaultExt30();
  ext.Ext54 = 24;
  ext.Ext60 = DefaultExt60();

  const std::string source_path = dos::ParamStr(1);
  dos::File source(sizeof(RbbsUserRecord));
  source.Open(source_path, dos::OpenMode::kReadShared);
  if (RefuseSourceAsTarget(source_path, true)) return 1;
  CreateUserBase(true);

  RbbsUserRecord rbbs;
  int32_t users_written = 0;
  while (!source.AtEnd()) {
    source.Read(rbbs);
    if (!IsUserName(rbbs.Name)) continue;
    // All 31 characters took part in the test; the name is the first 30.
    user.UserName.set_zero_filled(TrimTrailing(TrimLeading(Chars(rbbs.Name, 30))));
    user.Alias = user.UserName;
    user.Password.set_zero_filled(TrimTrailing(Chars(rbbs.Password)));
    user.Security = SecurityFrom(rbbs.SecurityLevel);
    ext.Location.set_zero_filled(TrimTrailing(Chars(rbbs.CityState)));
    ext.LastCallTime = LastCallTime(rbbs);
    ext.Ext44 = rbbs.Counter122;
    ext.Ext42 = rbbs.Counter126;
    ext.Ext38 = rbbs.Counter124;
    dos::ConsoleWriteLine("User... " + user.UserName.str());
    ext.UserIndex = users_written++;
    AppendUser(user, ext);
  }

  source.Close();
  CloseUserBase();
  return 0;
}

}  // namespace
}  // namespace qlx

int main(int argc, char** argv) { return qlx::RunProgram(argc, argv, qlx::Main); }
