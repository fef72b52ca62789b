#include "menus/menu.h"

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

// How many of eight bytes, in their order in memory, come before the
// first standard code among them (8 when none is one). A byte equal to a
// code is the one that the code's exclusive or makes 0; the test of a zero
// byte is exact for every byte of the word.
size_t PlainBytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;
  uint64_t zero_bytes = 0;
  for (const DisplayCode& code : kDisplayCodes) {
    const uint64_t x = word ^ (0x0101010101010101u * static_cast<unsigned char>(code.standard[0]));
    zero_bytes |= ~(((x & kLow7) + kLow7) | x | kLow7);
  }
  if (zero_bytes == 0) return 8;
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<size_t>(std::countr_zero(zero_bytes)) / 8;
  return static_cast<size_t>(std::countl_zero(zero_bytes)) / 8;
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

void SetQuilexDisplayText(std::string_view standard, Text<90>& field) {
  constexpr size_t kWidth = sizeof field.chars;
  const char* in = standard.data();
  const size_t size = standard.size();
  size_t i = 0, n = 0;
  while (i < size && n < kWidth) {
    // The plain bytes before the next code go over eight at a time where
    // they fit (those behind the code are written again after it).
    if (size - i >= 8 && n + 8 <= kWidth) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      std::memcpy(field.chars + n, in + i, 8);
      const size_t plain = PlainBytes(word);
      i += plain;
      n += plain;
      if (plain == 8) continue;
    }
    const char c = in[i++];
    const char letter = kCodeLetters[static_cast<unsigned char>(c)];
    if (letter == 0) {
      field.chars[n++] = static_cast<unsigned char>(c);
      continue;
    }
    field.chars[n++] = kCodeLead;
    if (n < kWidth) field.chars[n++] = static_cast<unsigned char>(letter);  // else cut after its lead
  }
  field.length = static_cast<unsigned char>(n);
  std::memset(field.chars + n, 0, kWidth - n);
}

void ConvertMenuRecord(const StandardMenuRecord& source, MenuRecordKind kind, MenuRecord& target) {
  target.ItemType = source.ItemType;
  target.Security = source.Security;
  target.Flags = source.Flags;
  SetQuilexDisplayText(source.DisplayText.view(), target.DisplayText);
  target.HotKey = dos::UpCase(source.HotKey);
  target.ItemData.set_zero_filled(kind == MenuRecordKind::kHeader ? kSignatureText : source.ItemData.view());
  target.Foreground = source.Foreground & 0x0F;
  target.Background = source.Background & 0x07;
}

}  // namespace qlx
