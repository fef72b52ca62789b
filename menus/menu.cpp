#include "menus/menu.h"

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

void ConvertMenuRecord(const StandardMenuRecord& source, MenuRecordKind kind, MenuRecord& target) {
  target.ItemType = source.ItemType;
  target.Security = source.Security;
  target.Flags = source.Flags;
  target.DisplayText.set_zero_filled(QuilexDisplayText(source.DisplayText.str()));
  target.HotKey = dos::UpCase(source.HotKey);
  target.ItemData.set_zero_filled(kind == MenuRecordKind::kHeader ? kSignatureText : source.ItemData.str());
  target.Foreground = source.Foreground & 0x0F;
  target.Background = source.Background & 0x07;
}

}  // namespace qlx
