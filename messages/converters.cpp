/*
 * Describes the two message converters as constant tables of texts and functions, so that a tool
 * can ask for a converter's sources, targets and expected counts without converting anything. The
 * file names come from the converter's first argument, and sources and count share the same
 * helpers, so both look at the same files. The Torsema count and targets scan the Hudson headers
 * with the tests the conversion itself relies on.
 */
#include "messages/converters.h"

#include <set>

#include "common/routines.h"
#include "messages/hudson.h"
#include "messages/message_base.h"
#include "messages/remote_access.h"

namespace qlx {

namespace {

// Reads args[0] without a check, as do the two helpers below: callers must pass at least one
// argument.
std::string MessagesRa(std::span<const std::string> args) { return AddBackslash(args[0]) + "MESSAGES.RA"; }
std::string HudsonHeaders(std::span<const std::string> args) { return AddBackslash(args[0]) + "MSGHDR.BBS"; }
std::string HudsonTexts(std::span<const std::string> args) { return AddBackslash(args[0]) + "MSGTXT.BBS"; }

SourceCount CountAreas(const StepView& step) {
  // No area is ever passed over, hence zero reasons and a test that returns nothing for each
  // record.
  return CountRecords<RaMessageAreaRecord>(
      step.Posix(MessagesRa(step.args)), kRaMessageAreas, 0,
      [](const RaMessageAreaRecord&) { return std::optional<size_t>(); });
}

SourceCount CountMessages(const StepView& step) {
  // TorsemaPassesOver returns an index into kTorsemaReasons, so the reason count is taken from
  // that array and grows with it.
  return CountRecords<HudsonHeaderRecord>(step.Posix(HudsonHeaders(step.args)), kEveryRecord,
                                          std::size(kTorsemaReasons), TorsemaPassesOver);
}

// The header and text file of every board the base holds messages of.
std::vector<TargetFile> BoardTargets(const StepView& step) {
  // A set, since many messages share a board: boards 5, 3, 5 leave 3 and 5, in ascending order.
  std::set<uint16_t> boards;
  ForEachWholeRecord<HudsonHeaderRecord>(step.Posix(HudsonHeaders(step.args)), kEveryRecord,
                                         [&](const HudsonHeaderRecord& h, uint64_t) {
                                           // A deleted message, or one on a board outside 1 to
                                           // 200, makes TORSEMA open no pair, so it must add no
                                           // target.
                                           if (IsConverted(h)) boards.insert(h.BoardNumber);
                                         });
  // Two targets per board: boards 3 and 5 give four, each marked extended because TORSEMA appends
  // to existing pairs.
  std::vector<TargetFile> targets;
  for (uint16_t board : boards)
    for (BoardFileKind kind : {BoardFileKind::kHeader, BoardFileKind::kText})
      targets.push_back({BoardFileName(step.installation.config, board, kind), TargetUse::kExtended});
  return targets;
}

}  // namespace

const Converter kJasprim = {
    .name = "jasprim",
    .reads = "Remote Access message areas",
    .synopsis = "jasprim <folder of MESSAGES.RA>",
    .clauses = kJasprimClauses,
    .sources = [](std::span<const std::string> args) { return std::vector<SourceFile>{{MessagesRa(args)}}; },
    .argument_problems = NoArgumentProblems,
    .targets =
        [](const StepView& step) {
          return std::vector<TargetFile>{{step.installation.system_path + std::string(kMessageAreasFile)}};
        },
    .count = CountAreas,
    .missing_areas = nullptr,
    .folders = nullptr,
};

const Converter kTorsema = {
    .name = "torsema",
    .reads = "Hudson message base",
    .synopsis = "torsema <folder of MSGHDR.BBS and MSGTXT.BBS>",
    .clauses = kTorsemaClauses,
    .line_per_item = true,
    .sources =
        [](std::span<const std::string> args) {
          return std::vector<SourceFile>{{HudsonHeaders(args)}, {HudsonTexts(args)}};
        },
    .argument_problems = NoArgumentProblems,
    .targets = BoardTargets,
    .count = CountMessages,
    .missing_areas = nullptr,
    .folders = [](const StepView& step) { return MessageAreaDirectories(step.installation.config); },
};

}  // namespace qlx
