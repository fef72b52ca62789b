// One source record of another BBS program's user file into the Quilex
// user record pair.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "common/routines.h"
#include "platform/lanes.h"
#include "platform/number.h"
#include "platform/system.h"
#include "users/userbase.h"

namespace qlx {
namespace {

// The parts of a last call, the year as its two digits; -1 where a field
// holds no number (no part below 0 is usable, so the two need no telling
// apart).
struct CallParts {
  int year, month, day, hour, minute;
};

// The fields as a board writes them, mm-dd-yy and hh:mm all in plain
// digits, read two words at once: month, day and year lie in lanes 0-1,
// 3-4 and 6-7 of the word at the month, year, hour and minute in the same
// lanes of the word at the year. False for any other character there.
bool PlainCallParts(const RbbsUserRecord& rbbs, CallParts& parts) {
  constexpr size_t kDate = offsetof(RbbsUserRecord, LastCallMonth),
                   kTime = offsetof(RbbsUserRecord, LastCallYear);
  static_assert(offsetof(RbbsUserRecord, LastCallDay) == kDate + 3 && kTime == kDate + 6);
  static_assert(offsetof(RbbsUserRecord, LastCallHour) == kTime + 3 &&
                offsetof(RbbsUserRecord, LastCallMinute) == kTime + 6);
  constexpr uint64_t kDigitLanes = 0xFFFF00FFFF00FFFFu;
  constexpr uint64_t kHighHalves = dos::kLaneOnes * 0xF0 & kDigitLanes,
                     kThrees = dos::kLaneOnes * 0x30 & kDigitLanes,
                     kSixes = dos::kLaneOnes * 0x06 & kDigitLanes;
  const auto* record = reinterpret_cast<const unsigned char*>(&rbbs);
  const uint64_t date = dos::LoadLanes(record + kDate), time = dos::LoadLanes(record + kTime);
  // A digit is 0x30 to 0x39: its high half is 3, also with 6 added (which
  // spills into no other lane once the high half is 3).
  auto all_digits = [&](uint64_t w) {
    return (w & kHighHalves) == kThrees && ((w + kSixes) & kHighHalves) == kThrees;
  };
  if (!all_digits(date) || !all_digits(time)) return false;
  // Lane i of a word's pairs is the number of its digits i and i+1: at
  // most 99, so no lane spills into the next.
  auto pairs = [](uint64_t w) {
    const uint64_t values = w & (dos::kLaneOnes * 0x0F & kDigitLanes);
    return values * 10 + (values >> 8);
  };
  auto lane = [](uint64_t w, int i) { return static_cast<int>((w >> (8 * i)) & 0xFF); };
  const uint64_t date_pairs = pairs(date), time_pairs = pairs(time);
  parts = {lane(date_pairs, 6), lane(date_pairs, 0), lane(date_pairs, 3), lane(time_pairs, 3),
           lane(time_pairs, 6)};
  return true;
}

// Any other fields, each by itself: the year in two plain digits (as the
// number "19" and those two characters make: a blank or a sign is no
// year), the other parts by the number rule. Rare, and kept out of the
// path of the many records.
[[gnu::noinline]] CallParts CallPartsOfFields(const RbbsUserRecord& rbbs) {
  auto number = [](const Bytes<2>& digits) { return dos::ParseFieldNumber(CharsOf(digits)).value_or(-1); };
  auto digit = [](unsigned char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  const Bytes<2>& year = rbbs.LastCallYear;
  return {digit(year[0]) && digit(year[1]) ? (year[0] - '0') * 10 + (year[1] - '0') : -1,
          number(rbbs.LastCallMonth), number(rbbs.LastCallDay), number(rbbs.LastCallHour),
          number(rbbs.LastCallMinute)};
}

// The year field holds the last two digits only. Boards kept running after
// 1999 store 2005 as 05, so 80 to 99 are the 1900s and 00 to 79 the 2000s.
constexpr int FullYear(int last_two_digits) { return last_two_digits + (last_two_digits < 80 ? 2000 : 1900); }

// The packed date of the run, taken from the clock once: every date
// replaced in a run is the same day, also in a run that goes past
// midnight.
uint16_t RunDate() {
  static const uint16_t run_date = [] {
    const dos::DateTime today = dos::Now();
    return static_cast<uint16_t>(PackDosDateTime(today.year, today.month, today.day, 0, 0, 0) >> 16);
  }();
  return run_date;
}

// The last call's date packed; a date that is unusable is replaced by the
// run's.
uint16_t CallDate(const CallParts& p) {
  if (p.year < 0 || p.month < 0 || p.day < 0) return RunDate();
  const int year = FullYear(p.year);
  if (!ValidDate(static_cast<uint16_t>(year), static_cast<uint16_t>(p.month), static_cast<uint16_t>(p.day)))
    return RunDate();
  return static_cast<uint16_t>(PackDosDateTime(year, p.month, p.day, 0, 0, 0) >> 16);
}

// The time packed: an hour or minute that is no number or out of range
// counts as 0; so does a negative one, which would spill into the
// neighbouring bits of the time.
uint16_t CallClock(const CallParts& p) {
  const unsigned hour = static_cast<unsigned>(p.hour) <= 23 ? static_cast<unsigned>(p.hour) : 0;
  const unsigned minute = static_cast<unsigned>(p.minute) <= 59 ? static_cast<unsigned>(p.minute) : 0;
  return static_cast<uint16_t>(hour * 2048 + minute * 32);
}

// The last call as a DOS date-time; the time still counts where the date
// was replaced.
uint32_t LastCallTime(const RbbsUserRecord& rbbs) {
  CallParts p;
  if (!PlainCallParts(rbbs, p)) p = CallPartsOfFields(rbbs);
  return (uint32_t{CallDate(p)} << 16) | CallClock(p);
}

// The characters of a blank-padded field without the blanks behind them.
size_t TrimmedLength(std::string_view field) { return TrimmedTrailing(field).size(); }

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
  // All 31 characters took part in the test; the name is the first 30,
  // which start with no blank.
  user.UserName.set_zero_filled(std::span(rbbs.Name).first<30>(), TrimmedLength(CharsOf(rbbs.Name, 30)));
  user.Alias = user.UserName;
  user.Password.set_zero_filled(std::span(rbbs.Password), TrimmedLength(CharsOf(rbbs.Password)));
  user.Security = SecurityFrom(rbbs.SecurityLevel);
  ext.Location.set_zero_filled(std::span(rbbs.CityState), TrimmedLength(CharsOf(rbbs.CityState)));
  ext.LastCallTime = LastCallTime(rbbs);
  ext.Ext44 = rbbs.Counter122;
  ext.Ext42 = rbbs.Counter126;
  ext.Ext38 = rbbs.Counter124;
}

void UserFromSpitfire(const SpitfireUserRecord& spitfire, UserRecord& user, UserExtRecord& ext) {
  user.UserName.set_zero_filled(std::span(spitfire.UserName.chars), spitfire.UserName.size());
  user.Alias = user.UserName;
  ext.Location.set_zero_filled(std::span(spitfire.Location.chars), spitfire.Location.size());
  user.Password.set_zero_filled(std::span(spitfire.Password.chars), spitfire.Password.size());
  user.PhoneNumber2.set_zero_filled(std::span(spitfire.PhoneNumber.chars),
                                    TrimmedLength(spitfire.PhoneNumber.view()));
  user.Security = SecurityFrom(spitfire.Security);
  ext.Ext38 = WordOrZero(spitfire.Counter116);
  ext.Ext44 = WordOrZero(spitfire.Counter120);
  ext.Ext46 = spitfire.Counter124;
  ext.Ext50 = spitfire.Counter128;
  ext.Ext36 = spitfire.Counter132;
  ext.Ext54 = spitfire.Setting270;
}

}  // namespace qlx
