// The file list converters as the tools see them (common/converter.h).
#pragma once

#include <string_view>

#include "common/converter.h"

namespace qlx {

// Why a line of a text list gets no record, in the summary's order.
inline constexpr std::string_view kFileListReasons[] = {"no file entry", "not found"};
inline constexpr ClauseShape kFileListClauses[] = {{"lines", "files", kFileListReasons}};
// NEBROFT keeps a file that is not there, as an offline one.
inline constexpr ClauseShape kOfflineListClauses[] = {
    {"lines", "files", std::span(kFileListReasons).first(1)}};

extern const Converter kPaxtile;
extern const Converter kNebroft;
extern const Converter kSulpade;

}  // namespace qlx
