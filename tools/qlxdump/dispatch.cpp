/*
 * Finds out what a path is and hands it to the dumper for its kind. DumpPath sorts out standard
 * input, folders and files; DumpFolder goes through the entries of known kinds, and DumpFile swaps
 * a message text file for its header file before DumpKind picks the dumper. Each step returns an
 * Outcome, and a folder returns the worst one met among its files.
 */
#include "tools/qlxdump/dispatch.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include "tools/qlxdump/dumpers.h"
#include "tools/qlxdump/output.h"
#include "tools/qlxdump/paths.h"
#include "tools/records/kinds.h"

namespace qlxdump {

namespace fs = std::filesystem;
using qlx::records::AreaDigits;
using qlx::records::Kind;
using qlx::records::UpperName;

namespace {

std::string UpperFileName(const std::string& path) { return UpperName(fs::path(path).filename().string()); }

// The header file of a message base named by its text file: a pair is
// shown from its headers, each with its text.
std::optional<std::string> HeaderNameOf(const std::string& upper_name, Kind kind) {
  // Nothing comes back for a header file itself or for a kind without pairs, and the caller then
  // dumps the path as it is. For a message area, digits 012 in a name starting MSGT give
  // MSGH012.BBS.
  if (kind == Kind::kHudson)
    return upper_name == "MSGTXT.BBS" ? std::optional<std::string>("MSGHDR.BBS") : std::nullopt;
  if (kind != Kind::kMessageArea) return std::nullopt;
  if (auto number = AreaDigits(upper_name, "MSGT")) return "MSGH" + *number + ".BBS";
  return std::nullopt;
}

Outcome DumpKind(FileDump& dump) {
  switch (dump.kind()) {
    case Kind::kLastComb:
      return DumpLastComb(dump);
    case Kind::kConfig:
      return DumpConfig(dump);
    case Kind::kMessageArea: {
      // DumpFile has already put the header's path in place of a text file's, so only MSGH is
      // looked for. Standard input has no such name and ends here as a problem.
      const auto number = AreaDigits(UpperFileName(dump.path()), "MSGH");
      if (!number) {
        dump.Problem("a message area is named MSGHnnn.BBS or MSGTnnn.BBS");
        return dump.outcome();
      }
      return DumpMessageArea(dump, *number);
    }
    case Kind::kHudson:
      return DumpHudson(dump);
    case Kind::kLidx:
    case Kind::kDirCat:
    case Kind::kMasterDirectory:
    case Kind::kFilesBbs:
    case Kind::kSfFilesBbs:
      return DumpLines(dump);
    default:
      return DumpRecordFile(dump);
  }
}

// A file of a known kind, from its header file where it is one of a pair.
Outcome DumpFile(const std::string& path, Kind kind, const Options& options, Writer& writer) {
  std::string shown = path;
  // Standard input has no neighbours to look for, so it goes straight to its dumper.
  if (auto header = path == "-" ? std::nullopt : HeaderNameOf(UpperFileName(path), kind)) {
    const auto header_path = FindSibling(path, *header);
    if (!header_path) {
      Report(path, kind == Kind::kHudson ? *header + " is missing beside it"
                                         : "its header file " + *header + " is missing");
      return Outcome::kProblem;
    }
    // The callers looked at the state of the text file alone; the header found beside it may still
    // be a folder or a device.
    const PathState state = StateOf(*header_path);
    if (state.type != PathType::kRegular) {
      Report(*header_path, state.problem);
      return state.type == PathType::kOther ? Outcome::kRefused : Outcome::kProblem;
    }
    shown = *header_path;
  }
  FileDump dump(options, writer, shown, kind);
  return DumpKind(dump);
}

Outcome DumpFolder(const std::string& folder, const Options& options, Writer& writer) {
  std::error_code ec;
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(folder, ec)) paths.push_back(entry.path().string());
  if (ec) {
    Report(folder, "cannot be listed: " + ec.message());
    return Outcome::kProblem;
  }
  // Directory order is unspecified; sorting gives the same order of output for the same files.
  std::sort(paths.begin(), paths.end());
  std::set<std::string> names;
  for (const std::string& p : paths) names.insert(UpperFileName(p));

  Options summary = options;
  summary.summary = true;
  Outcome outcome = Outcome::kWhole;
  bool any = false;
  for (const std::string& path : paths) {
    const PathState state = StateOf(path);
    // Subfolders are not entered, and an entry that is gone since the listing is passed over
    // without a report.
    if (state.type == PathType::kFolder || state.type == PathType::kMissing) continue;
    const std::optional<Kind> kind = qlx::records::KindFromName(path);
    if (!kind) continue;
    // Set before the refusal below, so a folder whose one known name is a device comes back as
    // refused, not as holding nothing known.
    any = true;
    if (state.type == PathType::kOther) {
      Report(path, state.problem);
      outcome = Worse(outcome, Outcome::kRefused);
      continue;
    }
    const auto header = HeaderNameOf(UpperFileName(path), *kind);
    // A text file whose header file is absent is not skipped: DumpFile reports the missing header.
    if (header && names.count(*header)) continue;  // shown with its headers
    outcome = Worse(outcome, DumpFile(path, *kind, summary, writer));
  }
  if (!any) {
    Report(folder, "holds no file of a known kind");
    return Outcome::kProblem;
  }
  return outcome;
}

}  // namespace

Outcome DumpPath(const std::string& path, const Options& options, Writer& writer) {
  if (path == "-") {
    if (options.type) return DumpFile(path, *options.type, options, writer);
    Report(path, "standard input needs --type");
    return Outcome::kProblem;
  }
  const PathState state = StateOf(path);
  switch (state.type) {
    case PathType::kMissing:
      Report(path, state.problem);
      return Outcome::kProblem;
    case PathType::kOther:
      Report(path, state.problem);
      return Outcome::kRefused;
    case PathType::kFolder:
      return DumpFolder(path, options, writer);
    case PathType::kRegular:
      break;
  }
  // A type given in the options wins over the name here, while DumpFolder goes by names alone.
  const std::optional<Kind> kind = options.type ? options.type : qlx::records::KindFromName(path);
  if (!kind) {
    Report(path, "not a file of a known kind (see --help for the names; --type names the kind)");
    return Outcome::kProblem;
  }
  return DumpFile(path, *kind, options, writer);
}

}  // namespace qlxdump
