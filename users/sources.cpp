// One source record of another BBS program's user file into the Quilex
// user record pair.
#include <array>
#include <optional>
#include <string>

#include "common/routines.h"
#include "platform/lanes.h"
#include "platform/number.h"
#include "platform/system.h"
#include "users/userbase.h"

namespace qlx {
namespace {

std::optional<int32_t> Number(const Bytes<2>& digits) { return dos::ParseFieldNumber(CharsOf(digits)); }

// Two plain digits, nothing else: the year field's rule.
std::optional<int32_t> TwoDigits(const Bytes<2>& digits) {
  auto digit = [](unsigned char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  if (!digit(digits[0]) || !digit(digits[1])) return std::nullopt;
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

// The year field holds the last two digits only, read as the number "19"
// and those two characters make (so a blank or a sign is no year). Boards
// kept running after 1999 store 2005 as 05, so 80 to 99 are the 1900s and
// 00 to 79 the 2000s.
std::optional<int32_t> Year(const Bytes<2>& last_two_digits) {
  std::optional<int32_t> year = TwoDigits(last_two_digits);
  if (year) *year += *year < 80 ? 2000 : 1900;
  return year;
}

// An hour or minute that is no number or out of range counts as 0; so does
// a negative one, which would spill into the neighbouring bits of the time.
int TimePart(std::optional<int32_t> value, int max) {
  return value && *value >= 0 && *value <= max ? *value : 0;
}

// The date of the run, taken from the clock once: every date replaced in a
// run is the same day, also in a run that goes past midnight.
const dos::DateTime& RunDay() {
  static const dos::DateTime today = dos::Now();
  return today;
}

// The last call as a DOS date-time; a date that is unusable is replaced by
// today's, the time still counts.
uint32_t LastCallTime(const RbbsUserRecord& rbbs) {
  std::optional<int32_t> year = Year(rbbs.LastCallYear);
  std::optional<int32_t> month = Number(rbbs.LastCallMonth);
  std::optional<int32_t> day = Number(rbbs.LastCallDay);
  int hour = TimePart(Number(rbbs.LastCallHour), 23);
  int minute = TimePart(Number(rbbs.LastCallMinute), 59);
  bool usable =
      year && month && day && *month >= 1 && *day >= 1 &&
      ValidDate(static_cast<uint16_t>(*year), static_cast<uint16_t>(*month), static_cast<uint16_t>(*day));
  if (!usable) {
    const dos::DateTime& today = RunDay();
    year = today.year;
    month = today.month;
    day = today.day;
  }
  return PackDosDateTime(*year, *month, *day, hour, minute, 0);
}

// A counter that does not fit a word is dropped rather than cut or capped.
uint16_t WordOrZero(int32_t value) {
  return value >= 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

}  // namespace

RbbsName CheckRbbsUserName(const Bytes<31>& name) {
  if (name[0] == ' ') return RbbsName::kBlankStart;
  // Eight characters a test (the names that pass are the many): blank and
  // 0x41 to 0x7A are the name's characters. The last word overlaps the
  // third, which tests its bytes twice and none outside the field.
  static_assert(sizeof name > 24 && sizeof name <= 32);
  const uint64_t words[4] = {dos::LoadLanes(name.data()), dos::LoadLanes(name.data() + 8),
                             dos::LoadLanes(name.data() + 16), dos::LoadLanes(name.data() + sizeof name - 8)};
  if (dos::AnyLaneFrom80(words[0] | words[1] | words[2] | words[3])) return RbbsName::kOtherCharacter;
  uint64_t passing = dos::kLaneHighBits;
  for (uint64_t w : words) passing &= dos::AsciiLanesInRange(w, 0x41, 0x7A) | dos::AsciiLanesEqual(w, ' ');
  const bool all = dos::AllLanes(passing);
  return all ? RbbsName::kUser : RbbsName::kOtherCharacter;
}

void UserFromRbbs(const RbbsUserRecord& rbbs, UserRecord& user, UserExtRecord& ext) {
  // All 31 characters took part in the test; the name is the first 30.
  user.UserName.set_zero_filled(TrimmedTrailing(TrimmedLeading(CharsOf(rbbs.Name, 30))));
  user.Alias = user.UserName;
  user.Password.set_zero_filled(TrimmedTrailing(CharsOf(rbbs.Password)));
  user.Security = SecurityFrom(rbbs.SecurityLevel);
  ext.Location.set_zero_filled(TrimmedTrailing(CharsOf(rbbs.CityState)));
  ext.LastCallTime = LastCallTime(rbbs);
  ext.Ext44 = rbbs.Counter122;
  ext.Ext42 = rbbs.Counter126;
  ext.Ext38 = rbbs.Counter124;
}

void UserFromSpitfire(const SpitfireUserRecord& spitfire, UserRecord& user, UserExtRecord& ext) {
  user.UserName.set_zero_filled(spitfire.UserName.view());
  user.Alias = user.UserName;
  ext.Location.set_zero_filled(spitfire.Location.view());
  user.Password.set_zero_filled(spitfire.Password.view());
  user.PhoneNumber2.set_zero_filled(TrimmedTrailing(spitfire.PhoneNumber.view()));
  user.Security = SecurityFrom(spitfire.Security);
  ext.Ext38 = WordOrZero(spitfire.Counter116);
  ext.Ext44 = WordOrZero(spitfire.Counter120);
  ext.Ext46 = spitfire.Counter124;
  ext.Ext50 = spitfire.Counter128;
  ext.Ext36 = spitfire.Counter132;
  ext.Ext54 = spitfire.Setting270;
}

}  // namespace qlx
