/*
 * Describes two user conversions to the tools as Converter tables: which file each reads, which
 * files it writes and how many records it would convert. The tables' lambdas and count functions
 * lead to the helpers in the unnamed namespace. KolvaruPassesOver does the sorting in the RBBS
 * count as it does in the conversion itself, so both judge a record alike. Apart from the tables,
 * LookAtRbbsUsers samples the start of a file to tell user records from a text.
 */
#include "users/converters.h"

#include <algorithm>
#include <cstddef>

#include "common/config.h"
#include "common/routines.h"
#include "users/userbase.h"

namespace qlx {

namespace {

// Reads args[0] without a test, so the caller must have at least one argument.
std::string SpitfireUsers(std::span<const std::string> args) { return AddBackslash(args[0]) + "SFUSERS.DAT"; }

std::vector<TargetFile> UserBaseFiles(const StepView& step, bool with_last_comb) {
  const std::string folder = UserBasePath(step.installation.config);
  std::vector<TargetFile> targets = {{folder + std::string(kUsersFile)},
                                     {folder + std::string(kUsersExtFile)}};
  if (with_last_comb) targets.push_back({folder + std::string(kLastCombFile)});
  return targets;
}

SourceCount CountRbbsUsers(const StepView& step) {
  // KolvaruPassesOver returns 0 or 1, an index into the two reasons; a new reason needs both its
  // enum value and its text.
  return CountRecords<RbbsUserRecord>(step.Posix(step.arg(0)), kEveryRecord, std::size(kKolvaruReasons),
                                      KolvaruPassesOver);
}

SourceCount CountSpitfireUsers(const StepView& step) {
  return CountRecords<SpitfireUserRecord>(step.Posix(SpitfireUsers(step.args)), kEveryRecord, 0,
                                          [](const SpitfireUserRecord&) { return std::optional<size_t>(); });
}

bool IsPrintable(uint8_t b) { return b >= 0x20 && b < 0x7F; }

// The binary fields: the security level and the three counters.
bool InBinaryField(size_t i) {
  return (i >= offsetof(RbbsUserRecord, SecurityLevel) && i < offsetof(RbbsUserRecord, Unused48)) ||
         i >= offsetof(RbbsUserRecord, Counter122);
}

// The text fields are blank-padded: a line end there is a text file's.
bool HoldsLineEnd(const RbbsUserRecord& r) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  // Binary fields are skipped because a number may hold these bytes: a security level of 10 is
  // stored with the byte 0x0A.
  for (size_t i = 0; i < sizeof r; ++i)
    if (!InBinaryField(i) && (bytes[i] == '\n' || bytes[i] == '\r')) return true;
  return false;
}

// A security level below 256 and counters below 8,224 hold a zero or a
// control byte there; a text holds letters and blanks.
bool BinaryFieldsPrintable(const RbbsUserRecord& r) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
  // Only the high byte is tested, as the low one proves nothing: a level of 65 has the printable
  // low byte 0x41.
  const size_t level_high = offsetof(RbbsUserRecord, SecurityLevel) + 1;
  for (size_t i = offsetof(RbbsUserRecord, Counter122); i < sizeof r; ++i)
    if (!IsPrintable(bytes[i])) return false;
  return IsPrintable(bytes[level_high]);
}

}  // namespace

bool IsRbbsUserFileName(std::string_view upper_name) {
  // The case must already be raised: USERS.DEF passes, users.def and USERS2 do not.
  return upper_name == "USERS" || upper_name.starts_with("USERS.");
}

RbbsUserFileLook LookAtRbbsUsers(const std::string& posix) {
  constexpr uint64_t kLookedAt = 64;
  RbbsUserFileLook look;
  bool all_printable = true;
  ForEachWholeRecord<RbbsUserRecord>(posix, kLookedAt, [&](const RbbsUserRecord& r, uint64_t) {
    ++look.records;
    look.named += IsRbbsUserName(r.Name) ? 1 : 0;
    look.text = look.text || HoldsLineEnd(r);
    all_printable = all_printable && BinaryFieldsPrintable(r);
  });
  // One record with an unprintable byte clears all_printable, but an empty file leaves it true,
  // hence the test for records.
  look.text = look.text || (look.records > 0 && all_printable);
  return look;
}

const Converter kKolvaru = {
    .name = "kolvaru",
    .reads = "RBBS-PC user file",
    .synopsis = "kolvaru <RBBS user file>",
    .clauses = kKolvaruClauses,
    .line_per_item = true,
    .sources = [](std::span<const std::string> args) { return std::vector<SourceFile>{{args[0]}}; },
    .argument_problems = NoArgumentProblems,
    .targets = [](const StepView& step) { return UserBaseFiles(step, true); },
    .count = CountRbbsUsers,
    .missing_areas = nullptr,
    .folders = nullptr,
};

// The argument is a folder, so sources and count both pass it through SpitfireUsers and name the
// same file.
const Converter kVambelu = {
    .name = "vambelu",
    .reads = "Spitfire user base",
    .synopsis = "vambelu <folder of SFUSERS.DAT>",
    .clauses = kVambeluClauses,
    .line_per_item = true,
    .sources =
        [](std::span<const std::string> args) { return std::vector<SourceFile>{{SpitfireUsers(args)}}; },
    .argument_problems = NoArgumentProblems,
    .targets = [](const StepView& step) { return UserBaseFiles(step, false); },
    .count = CountSpitfireUsers,
    .missing_areas = nullptr,
    .folders = nullptr,
};

}  // namespace qlx
