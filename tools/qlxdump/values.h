// The pieces both output forms write values with: numbers, hex, code
// page 437 text as UTF-8, and the dates of the record layouts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/records/summary.h"

namespace qlxdump {

void AppendNumber(std::string& out, int64_t v);
// "0x" and `digits` upper-case hex digits.
void AppendHex(std::string& out, uint64_t v, int digits);
// "01 00 80 00"
void AppendHexBytes(std::string& out, const unsigned char* p, size_t n);
// Code page 437 as UTF-8, every byte through the console's table.
void AppendCp437(std::string& out, std::string_view cp437);

void AppendDay(std::string& out, qlx::records::Day day);  // YYYY-MM-DD
std::string DayText(qlx::records::Day day);
// YYYY-MM-DD, or false (nothing written) for a word that holds no date.
bool AppendPackedDate(std::string& out, uint16_t packed);
// YYYY-MM-DD hh:mm:ss, or false (nothing written) where there is none.
bool AppendDateTime(std::string& out, uint32_t dos_date_time);

}  // namespace qlxdump
