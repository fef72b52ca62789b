// The user converters as the tools see them (common/converter.h).
#pragma once

#include <optional>
#include <string_view>

#include "common/converter.h"
#include "users/userbase.h"

namespace qlx {

// KOLVARU's reasons for passing a record over, in its summary's order.
enum KolvaruPassedOver : size_t { kBlankAtStart, kOtherCharacters };
inline constexpr std::string_view kKolvaruReasons[] = {"blank at start", "characters other than letters"};
inline constexpr ClauseShape kKolvaruClauses[] = {{"records", "users", kKolvaruReasons}};
inline constexpr ClauseShape kVambeluClauses[] = {{"records", "users", {}}};

// Why KOLVARU passes a record over, or nothing for a user it converts.
inline std::optional<size_t> KolvaruPassesOver(const RbbsUserRecord& r) {
  switch (CheckRbbsUserName(r.Name)) {
    case RbbsName::kUser:
      return std::nullopt;
    case RbbsName::kBlankStart:
      return kBlankAtStart;
    case RbbsName::kOtherCharacter:
      break;
  }
  return kOtherCharacters;
}

// An RBBS-PC user file has no fixed name: the board's own is USERS (or
// USERS.<ext>, such as USERS.DEF), and any file may be named to KOLVARU.
bool IsRbbsUserFileName(std::string_view upper_name);

// What the first records of a file tell of it as an RBBS-PC user file.
struct RbbsUserFileLook {
  uint64_t records = 0;  // whole records looked at
  uint64_t named = 0;    // of them, those holding a user's name
  // A text, never a user file: it holds line ends, or printable bytes in
  // every record where the security level's high byte and the counters lie.
  bool text = false;
  bool LooksLikeUsers() const { return !text && named > 0 && named * 2 >= records; }
};
RbbsUserFileLook LookAtRbbsUsers(const std::string& posix);

extern const Converter kKolvaru;
extern const Converter kVambelu;

}  // namespace qlx
