#include "menus/menu.h"

#include <array>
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
    if (code.standard.size() != 1 || code.quilex.size() != 2 || code.quilex[0] != kCodeLead) throw "no such code";
    for (const DisplayCode& other : kDisplayCodes)
      if (code.quilex.find(other.standard[0]) != std::string_view::npos) throw "a code forms another";
    letters[static_cast<unsigned char>(code.standard[0])] = code.quilex[1];
  }
  return letters;
}
constexpr std::array<char, 256> kCodeLetters = CodeLetters();

// Whether any of eight bytes is a standard code: a byte equal to the code
// is the one that the code's exclusive or makes 0.
bool HoldsStandardCode(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = 0x8080808080808080u;
  uint64_t zero_bytes = 0;
  for (const DisplayCode& code : kDisplayCodes) {
    const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(code.standard[0]));
    zero_bytes |= (x - kOnes) & ~x & kHigh;
  }
  return zero_bytes != 0;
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
    // Most of a text is plain: eight bytes at a time where they fit.
    if (size - i >= 8 && n + 8 <= kWidth) {
      uint64_t word;
      std::memcpy(&word, in + i, 8);
      if (!HoldsStandardCode(word)) {
        std::memcpy(field.chars + n, in + i, 8);
        i += 8;
        n += 8;
        continue;
      }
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
