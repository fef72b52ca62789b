// The two menu layouts: standard menus as other BBS programs write them,
// and Quilex menus. A menu file is a record file whose record 0 is the
// header and whose records 1, 2, ... are the items; a Quilex menu has as
// many records as the standard menu it comes from.
#pragma once

#include <string>
#include <string_view>

#include "common/record.h"

namespace qlx {

// One record of a standard menu (read).
struct StandardMenuRecord {
  Byte ItemType;         //   0  function the item performs
  Word Security;         //   1  access level needed
  Bytes<4> Flags;        //   3  access flags needed
  Text<75> DisplayText;  //   7  with the standard display codes
  Char HotKey;           //  83  key that selects the item
  Text<80> ItemData;     //  84  the item's data; not carried over from the header
  Byte Foreground;       // 165  text colour
  Byte Background;       // 166  background colour
};
static_assert(sizeof(StandardMenuRecord) == 167);

// One record of a Quilex menu (written).
struct MenuRecord {
  Byte ItemType;         //   0  numbered as in the standard layout
  Word Security;         //   1
  Bytes<4> Flags;        //   3
  Text<90> DisplayText;  //   7  with the Quilex display codes
  Char HotKey;           //  98  as a capital
  Text<90> ItemData;     //  99  in the header record: the signature text
  Byte Foreground;       // 190  0 to 15
  Byte Background;       // 191  0 to 7
  Byte Reserved192;      // 192  always 0
  Word Reserved193;      // 193  always 0
  Word Reserved195;      // 195  always 0
  Byte Reserved197;      // 197  always 0
  Byte Reserved198;      // 198  always 0
};
static_assert(sizeof(MenuRecord) == 199);

// The product's signature, the same in the header record of every Quilex
// menu.
inline constexpr std::string_view kSignatureText = "Quilex V1.00 (C) The Quilex Project. All Rights Reserved";
static_assert(kSignatureText.size() == 56 && kSignatureText.starts_with("Quilex V1.00"));

// Replaces every occurrence of `search` in `line` by `replacement`, finding
// it without regard to the case of a to z; the line keeps its other
// characters in their case and holds at most 255 characters. The search
// starts again at the line's start after each replacement, so the
// replacement must not be able to form `search` again.
void ReplaceAll(std::string_view search, std::string_view replacement, std::string& line);

// A standard display text with its display codes turned into the Quilex
// ones, not yet cut to the width of the Quilex field: ReplaceAll with each
// pair of codes in turn.
std::string QuilexDisplayText(std::string_view standard);

// The same text cut to the Quilex field and stored in it (every byte
// behind it 0), made in one pass over the standard text.
void SetQuilexDisplayText(const Text<75>& standard, Text<90>& field);

enum class MenuRecordKind { kHeader, kItem };

// Fills every field of `target` from `source` except the reserved ones,
// which the caller sets to 0 once.
void ConvertMenuRecord(const StandardMenuRecord& source, MenuRecordKind kind, MenuRecord& target);

}  // namespace qlx
