// The file base converters as the tools see them (common/converter.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/converter.h"
#include "filebases/remote_access.h"
#include "filelists/converters.h"

namespace qlx {

// Why DEMPRIF gives an area no file list, in its summary's order.
enum AreaPassedOver : size_t {
  kUnused,
  kNoName,
  kNoDirectory,
  kDirectoryNotFound,
  kDriveNotMapped,
  kNoFilesBbs,
  kSearchFailed,
};
inline constexpr std::string_view kDemprifAreaReasons[] = {
    "unused",           "no name",      "no directory", "directory not found",
    "drive not mapped", "no FILES.BBS", "search failed"};
inline constexpr ClauseShape kDemprifClauses[] = {{"areas", "file lists", kDemprifAreaReasons},
                                                  {"lines", "files", kFileListReasons}};

enum LidxPassedOver : size_t { kEmptyLine };
enum DirCatPassedOver : size_t { kNoAreaNumber };
inline constexpr std::string_view kLidxReasons[] = {"empty"};
inline constexpr std::string_view kDirCatReasons[] = {"no area 1-400"};
inline constexpr ClauseShape kHurmoldClauses[] = {{"LIDX.DEF lines", "directories", kLidxReasons},
                                                  {"DIR.CAT lines", "area names", kDirCatReasons}};

enum MasterPassedOver : size_t { kBookkeeping };
inline constexpr std::string_view kGrintalReasons[] = {"bookkeeping"};
inline constexpr ClauseShape kGrintalClauses[] = {{"lines", "files", kGrintalReasons}};

// The directory of an area of FILES.RA whose FILES.BBS DEMPRIF lists, as
// FILES.RA writes it (ending in a backslash); else why it lists none of
// it (unused, no name, no directory).
struct RaAreaDirectory {
  std::string directory;
  std::optional<AreaPassedOver> passed_over;
};
RaAreaDirectory ListedAreaDirectory(const RaFileAreaRecord& ra);

inline constexpr std::string_view kTextListName = "FILES.BBS";

extern const Converter kDemprif;
extern const Converter kHurmold;
extern const Converter kGrintal;

}  // namespace qlx
