// Text that JSON can carry. nlohmann-json refuses anything but UTF-8, and a
// board hands the tools two kinds of bytes: record fields, which are code
// page 437, and Linux names, which are whatever the copy left on disk (an
// old board's folders often keep their code page 437 names).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qlx::records {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view bytes);

// A Linux name as UTF-8: as it is when it is UTF-8 already, else every
// byte read as code page 437. Never fails, whatever the name holds.
std::string NameText(std::string_view bytes);

// The bytes as lower-case hex, for a reader that needs the raw name back
// where NameText had to transcode it.
std::string HexBytes(std::string_view bytes);
// The bytes back from HexBytes' text; nullopt for anything it never writes.
std::optional<std::string> BytesOfHex(std::string_view hex);

}  // namespace qlx::records
