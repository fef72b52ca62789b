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
    {"@", "\x0B" "Z"},
    {"`", "\x0B" "Y"},
    {"~", "\x0B" "O"},
};

}  // namespace

void ReplaceAll(std::string_view search, std::string_view replacement, std::string& line) {
  const std::string key = UpperText(search);
  if (key.empty()) return;  // an empty text would be found everywhere, forever
  line = Cut255(std::move(line));
  for (;;) {
    size_t at = UpperText(line).find(key);
    if (at == std::string::npos) return;
    line.replace(at, key.size(), replacement);
    line = Cut255(std::move(line));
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
  target.ItemData.set_zero_filled(kind == MenuRecordKind::kHeader ? kSignatureText
                                                                   : source.ItemData.str());
  target.Foreground = source.Foreground & 0x0F;
  target.Background = source.Background & 0x07;
}

}  // namespace qlx
