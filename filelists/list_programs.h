// The parts of the programs that write one file list: the area number of
// the command line, the file base folder's check (GRINTAL's too), the
// refusal of a list as its own source, and the whole main routine of the
// FILES.BBS converters, which differ only in their banner, their usage
// lines and what becomes of a listed file that is not there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qlx {

inline constexpr int32_t kFirstArea = 1;
inline constexpr int32_t kLastArea = 400;

// The argument as an area number of 1 to 400, or nothing.
std::optional<uint16_t> ReadAreaNumber(std::string_view text);
// The argument as a description column of 14 to 60, or nothing.
std::optional<uint8_t> ReadDescriptionColumn(std::string_view text);
// The refusal of an argument that is no area number: the console's line,
// and "area number not from 1 to 400: <text>" on stderr.
void RefuseAreaNumber(std::string_view text);

// True when the file base directory exists; prints the refusal otherwise.
bool FileBaseFound();

// Ends the run with the refusal of common/run_sources.h when the area's
// file list is the text list it would be made from.
void CheckFileListTarget(std::string_view list_file, uint16_t area_number);

struct FilesBbsConverter {
  std::string_view banner;                  // the banner's text up to its final "V"
  std::span<const std::string_view> usage;  // shown on a wrong command line
  bool keep_missing;                        // listed files that are not there keep a record
};

// The main routine of a FILES.BBS converter; the result is the exit code.
int ConvertFilesBbs(const FilesBbsConverter& converter);

}  // namespace qlx
