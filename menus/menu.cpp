#include "menus/menu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "common/routines.h"
#include "platform/upcase.h"

namespace qlx {
namespace {

struct DisplayCode {
  std::string_view standard;
  std::string_view quilex;
};

// In this order, every occurrence of one before the next. No Quilex code
// holds a standard one, so no replacement can form another.
constexpr DisplayCode kDisplayCodes[] = {
    {"@",
     "\x0B"
     "Z"},
    {"`",
     "\x0B"
     "Y"},
    {"~",
     "\x0B"
     "O"},
};

// The letter of the Quilex code that each standard byte becomes, 0 for a
// byte that stays. Every Quilex code is the lead byte and one letter, and
// none holds a standard code: so the replacements in their order come to
// each standard code replaced where it stands, in one pass.
constexpr char kCodeLead = 0x0B;
constexpr std::array<char, 256> CodeLetters() {
  std::array<char, 256> letters{};
  for (const DisplayCode& code : kDisplayCodes) {
    if (code.standard.size() != 1 || code.quilex.size() != 2 || code.quilex[0] != kCodeLead)
      throw "no such code";
    for (const DisplayCode& other : kDisplayCodes)
      if (code.quilex.find(other.standard[0]) != std::string_view::npos) throw "a code forms another";
    letters[static_cast<unsigned char>(code.standard[0])] = code.quilex[1];
  }
  return letters;
}
constexpr std::array<char, 256> kCodeLetters = CodeLetters();

// The lanes of eight text bytes that hold a standard code. A lane that
// differs from a code has bits left after the exclusive or: its low seven
// bits plus 0x7F carry into its high bit, or the high bit is set itself.
template <char kCode>
uint64_t OtherThan(uint64_t word) {
  constexpr uint64_t kLow7 = ~dos::kLaneHighBits;
  const uint64_t x = word ^ (dos::kLaneOnes * static_cast<unsigned char>(kCode));
  return ((x & kLow7) + kLow7) | x;
}
// '@' and '`' differ in the 0x20 bit alone: one test of the lanes with
// that bit set finds both.
static_assert(std::size(kDisplayCodes) == 3 && kDisplayCodes[0].standard == "@" &&
              kDisplayCodes[1].standard == "`" && kDisplayCodes[2].standard == "~");
uint64_t CodeLanes(uint64_t word) {
  return ~(OtherThan<'`'>(word | dos::kLaneOnes * 0x20) & OtherThan<'~'>(word)) & dos::kLaneHighBits;
}

// Where the upper-case key stands in the line, in any case, from `from`.
size_t FindInCapitals(std::string_view line, std::string_view key, size_t from) {
  for (size_t at = from; at + key.size() <= line.size(); ++at) {
    if (dos::UpCase(line[at]) != key[0]) continue;
    size_t i = 1;
    while (i < key.size() && dos::UpCase(line[at + i]) == key[i]) ++i;
    if (i == key.size()) return at;
  }
  return std::string_view::npos;
}

}  // namespace

void ReplaceAll(std::string_view search, std::string_view replacement, std::string& line) {
  const std::string key = UpperText(search);
  if (key.empty()) return;  // an empty text would be found everywhere, forever
  line = Cut255(std::move(line));
  // The first occurrence each time: before the last one found the text
  // stands unchanged, so a new one can only begin where it overlaps the
  // replacement.
  size_t from = 0;
  for (;;) {
    size_t at = FindInCapitals(line, key, from);
    if (at == std::string::npos) return;
    line.replace(at, key.size(), replacement);
    line = Cut255(std::move(line));
    from = at + 1 >= key.size() ? at + 1 - key.size() : 0;
  }
}

std::string QuilexDisplayText(std::string_view standard) {
  std::string text(standard);
  for (const DisplayCode& code : kDisplayCodes) ReplaceAll(code.standard, code.quilex, text);
  return text;
}

void SetQuilexDisplayText(const Text<75>& standard, Text<90>& field) {
  constexpr size_t kChars = sizeof standard.chars;
  constexpr size_t kWidth = sizeof field.chars;
  // The text with room behind it to read whole words, and the Quilex text
  // with room for every code of a full field and a word's store behind:
  // whatever lies behind a text is 0, which is no code and the field's
  // padding.
  unsigned char in[1 + kChars + 8];
  unsigned char out[2 * kChars + 16] = {};
  std::memcpy(in, &standard, sizeof standard);
  const size_t size = standard.size();
  dos::StoreLanes(in + 1 + size, 0);
  // Each word goes over whole, where the codes before it have moved it;
  // each code in it becomes its two bytes, and what follows it in the
  // word goes over again one byte further on. Most words hold no code.
  size_t shift = 0;
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t word = dos::LoadLanes(in + 1 + i);
    unsigned char* at = out + i + shift;
    dos::StoreLanes(at, word);
    for (uint64_t codes = CodeLanes(word); codes != 0; codes &= codes - 1) {
      const size_t lane = static_cast<size_t>(std::countr_zero(codes)) / 8;
      dos::StoreLanes(at + lane + 2, word >> (8 * lane) >> 8);
      at[lane + 1] = static_cast<unsigned char>(kCodeLetters[in[1 + i + lane]]);
      at[lane] = kCodeLead;
      ++at;
      ++shift;
    }
  }
  // Cut to the field, a last code that does not fit after its lead.
  field.length = static_cast<unsigned char>(std::min(size + shift, kWidth));
  std::memcpy(field.chars, out, kWidth);
}

void ConvertMenuRecord(const StandardMenuRecord& source, MenuRecordKind kind, MenuRecord& target) {
  target.ItemType = source.ItemType;
  target.Security = source.Security;
  target.Flags = source.Flags;
  SetQuilexDisplayText(source.DisplayText, target.DisplayText);
  target.HotKey = dos::UpCase(source.HotKey);
  target.ItemData.set_zero_filled(kind == MenuRecordKind::kHeader ? kSignatureText : source.ItemData.view());
  target.Foreground = source.Foreground & 0x0F;
  target.Background = source.Background & 0x07;
}

}  // namespace qlx
