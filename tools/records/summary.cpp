/*
 * Turns packed 16-bit dates and DOS date-and-time values into yyyymmdd numbers, through one shared
 * check that yields nothing for an impossible date.
 */
#include "tools/records/summary.h"

#include "common/routines.h"

namespace qlx::records {

namespace {
std::optional<Day> DayOfParts(int year, int month, int day) {
  if (!ValidDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day)))
    return std::nullopt;
  return static_cast<Day>(year * 10000 + month * 100 + day);
}
}  // namespace

std::optional<Day> DayOfPacked(uint16_t v) {
  if (v == 0xFFFF) return std::nullopt;
  // Month and day count from 0 in this form: v = 0 gives 1980, 1, 1 and so 19800101. DayOfDateTime
  // takes them as stored.
  return DayOfParts(1980 + (v >> 9), ((v >> 5) & 0x0F) + 1, (v & 0x1F) + 1);
}

std::optional<Day> DayOfDateTime(uint32_t v) {
  unsigned date = v >> 16;
  return DayOfParts(1980 + static_cast<int>(date >> 9), static_cast<int>((date >> 5) & 0x0F),
                    static_cast<int>(date & 0x1F));
}

std::optional<Day> DayOf(const HudsonHeaderRecord& r) {
  // The converter's own reading of the date, with no part taken from a run.
  dos::DateTime none;
  return DayOfDateTime(WrittenDateTime(r, none));
}

}  // namespace qlx::records
