#include "messages/hudson.h"

#include <optional>
#include <span>
#include <string_view>

#include "common/routines.h"
#include "platform/number.h"

namespace qlx {
namespace {

constexpr int kNoNumber = -1;

// What the number rule makes of two characters that are not two plain
// digits (blanks, a sign, "$" and hexadecimal), as an unsigned 16-bit
// value, or kNoNumber.
[[gnu::noinline]] int PairByTheNumberRule(const unsigned char* pair) {
  std::optional<int32_t> n = dos::ParseNumber(std::string_view(reinterpret_cast<const char*>(pair), 2));
  return n ? static_cast<uint16_t>(*n) : kNoNumber;
}

// The number in two characters of a field, taken by position whatever the
// field's length says, as an unsigned 16-bit value (a negative number
// counts as a large one), or kNoNumber. Two plain digits, what a field
// holds nearly always, are read here.
int PairAt(const unsigned char* chars, size_t position) {
  const unsigned tens = chars[position] - unsigned{'0'};
  const unsigned ones = chars[position + 1] - unsigned{'0'};
  if (tens <= 9 && ones <= 9) return static_cast<int>(tens * 10 + ones);
  return PairByTheNumberRule(chars + position);
}

int InRangeOr(int value, int low, int high, int fallback) {
  return value >= low && value <= high ? value : fallback;
}

// Hudson bases stayed in use long after 1999: a two-digit year below 80
// lies in this century.
int YearOr(int two_digits, int fallback) {
  if (two_digits == kNoNumber) return fallback;
  int year = two_digits < 80 ? 2000 + two_digits : 1900 + two_digits;
  return year >= 1980 && year <= 2107 ? year : fallback;
}

}  // namespace

HudsonMessage CheckHudsonMessage(const HudsonHeaderRecord& h) {
  if (BitIsSet(kDeletedBit, h.MessageAttr)) return HudsonMessage::kDeleted;
  if (h.BoardNumber < 1 || h.BoardNumber > 200) return HudsonMessage::kBoardOutside;
  return HudsonMessage::kConverted;
}

uint32_t WrittenDateTime(const HudsonHeaderRecord& h, const dos::DateTime& run) {
  const unsigned char* time = h.TimeText.chars;
  const unsigned char* date = h.DateText.chars;
  int hour = InRangeOr(PairAt(time, 0), 0, 23, run.hour);
  int minute = InRangeOr(PairAt(time, 3), 0, 59, run.minute);
  int year = YearOr(PairAt(date, 6), run.year);
  int month = InRangeOr(PairAt(date, 0), 1, 12, run.month);
  int day = InRangeOr(PairAt(date, 3), 1, 31, run.day);
  return PackDosDateTime(year, month, day, hour, minute, 0);
}

void HeaderFromHudson(const HudsonHeaderRecord& source, const dos::DateTime& run,
                      MessageHeaderRecord& header) {
  header.DestZone = source.DestZone;
  header.DestNet = source.DestNet;
  header.DestNode = source.DestNode;
  header.OrigZone = source.OrigZone;
  header.OrigNet = source.OrigNet;
  header.OrigNode = source.OrigNode;
  header.Cost = source.Cost;
  header.MessageAttr = source.MessageAttr & 0x7F;
  header.NetAttr = source.NetAttr & 0x1F;
  header.WrittenDateTime = WrittenDateTime(source, run);
  header.ToName.set_zero_filled(source.ToName.view());
  header.FromName.set_zero_filled(source.FromName.view());
  header.Subject.set_zero_filled(source.Subject.view());
}

void CopyHudsonText(const HudsonHeaderRecord& h, dos::RecordReader<HudsonTextBlock>& blocks,
                    HudsonTextBlock& block, dos::ByteWriter& text) {
  blocks.Seek(h.FirstBlock);
  blocks.WillRead(h.BlockCount);
  for (size_t left = h.BlockCount; left > 0;) {
    std::span<const HudsonTextBlock> run = blocks.ReadInPlace(left, block);
    for (const HudsonTextBlock& read : run) text.Write(read.Characters.chars, read.Characters.length);
    left -= run.size();
  }
}

}  // namespace qlx
