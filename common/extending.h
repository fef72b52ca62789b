// Extending a record file that an earlier run may have left torn. A run
// killed in the middle of a write, or a machine that went down, can leave a
// file that ends inside a record: the kernel stops a write at a page
// boundary, and pages reach the disk in any order. Appending behind such an
// end would put every later record out of line, so a program that extends
// a record file starts behind its last whole record.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file.h"

namespace qlx {

inline constexpr std::string_view kEndedInsideRecord = "ended inside a record";

// For a file just opened to be extended: cuts off a partial record at its
// end and moves to its end.
void StartBehindLastWholeRecord(dos::FileWriter& file);

// Ends the file after its first `records` records, which it holds whole,
// and tells the operator in one line on stderr, the DOS path and the Linux
// path of the file first:
// "<program>: <path> (<Linux path>) <why>: cut back from <bytes> to <bytes> bytes."
// The position is then the file's end.
void CutBack(dos::FileWriter& file, uint64_t records, std::string_view why);

}  // namespace qlx
