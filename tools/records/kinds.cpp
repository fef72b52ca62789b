/*
 * Works out what kind of file a tool has been given, either from a type word or from the file's
 * name. One static table ties each kind to its type word and title, and lookups by kind or type
 * word scan it from the top. Lookups by name use the upper-cased last part of the path: exact
 * names first, then patterns. The disk is touched just for menus, whose two kinds share an ending.
 * An unknown type word or name gives an empty optional.
 */
#include "tools/records/kinds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/record.h"
#include "menus/menu.h"
#include "platform/upcase.h"

namespace qlx::records {

const std::vector<KindInfo>& AllKinds() {
  // Built on the first call and kept for the whole run, so the references AllKinds and InfoOf hand
  // out stay valid.
  static const std::vector<KindInfo> kinds = {
      {Kind::kUsers, "users", "UserRecord"},
      {Kind::kUsersExt, "users-ext", "UserExtRecord"},
      {Kind::kLastComb, "last-comb", "LASTCOMB.BBS"},
      {Kind::kFilePaths, "file-paths", "FilePathRecord"},
      {Kind::kFileAreas, "file-areas", "FileAreaRecord"},
      {Kind::kFileList, "file-list", "FileListRecord"},
      {Kind::kMessageAreas, "message-areas", "MessageAreaRecord"},
      {Kind::kMessageArea, "message-area", "MessageHeaderRecord"},
      {Kind::kMenu, "menu", "MenuRecord"},
      {Kind::kConfig, "config", "ConfigRecord"},
      {Kind::kRbbsUsers, "rbbs-users", "RbbsUserRecord"},
      {Kind::kSpitfireUsers, "spitfire-users", "SpitfireUserRecord"},
      {Kind::kRaFileAreas, "ra-file-areas", "RaFileAreaRecord"},
      {Kind::kLidx, "lidx", "LIDX.DEF line"},
      {Kind::kDirCat, "dir-cat", "DIR.CAT line"},
      {Kind::kMasterDirectory, "master-dir", "master directory line"},
      {Kind::kFilesBbs, "files-bbs", "FILES.BBS line"},
      {Kind::kSfFilesBbs, "sffiles-bbs", "SFFILES.BBS line"},
      {Kind::kHudson, "hudson", "HudsonHeaderRecord"},
      {Kind::kRaMessageAreas, "ra-message-areas", "RaMessageAreaRecord"},
      {Kind::kStandardMenu, "standard-menu", "StandardMenuRecord"},
  };
  return kinds;
}

const KindInfo& InfoOf(Kind kind) {
  for (const KindInfo& k : AllKinds())
    if (k.kind == kind) return k;
  // A kind without a row gets the first row (users), so a new enumerator needs its row in the
  // table above.
  return AllKinds().front();
}

// The comparison is exact: "menu" is found, "MENU" is not, unlike file names, where case is
// ignored.
std::optional<Kind> KindFromType(std::string_view type) {
  for (const KindInfo& k : AllKinds())
    if (type == k.type) return k.kind;
  return std::nullopt;
}

std::string UpperName(std::string_view name) { return dos::UpCase(name); }

std::optional<std::string> AreaDigits(std::string_view upper_name, std::string_view prefix) {
  // The 7 is three digits plus the four characters of ".BBS": with prefix "MSGH", MSGH001.BBS has
  // 4 + 7 = 11 characters and gives "001", zeros kept.
  if (upper_name.size() != prefix.size() + 7 || !upper_name.starts_with(prefix) ||
      !upper_name.ends_with(".BBS"))
    return std::nullopt;
  std::string_view digits = upper_name.substr(prefix.size(), 3);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::string(digits);
}

namespace {

// A Quilex menu carries the signature in its header record, even when its
// last record is torn; without it, a file of whole 199-byte records that is
// no whole number of 167-byte ones is still taken for a Quilex menu.
Kind MenuKind(const std::string& path) {
  std::error_code ec;
  uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return Kind::kStandardMenu;
  std::ifstream in(path, std::ios::binary);
  char bytes[sizeof(MenuRecord)];
  if (size >= sizeof bytes && in.read(bytes, sizeof bytes) &&
      FromBytes<MenuRecord>(bytes).ItemData.view() == kSignatureText)
    return Kind::kMenu;
  // Example: 398 bytes are 2 x 199 but leave 64 over when divided by 167, so Quilex; 33233 bytes
  // (167 x 199) fit both sizes and count as standard.
  if (size > 0 && size % sizeof(MenuRecord) == 0 && size % sizeof(StandardMenuRecord) != 0)
    return Kind::kMenu;
  return Kind::kStandardMenu;
}

bool IsDigits(std::string_view s) {
  // The empty test is needed because all_of is true for an empty range; without it "CONFIG." would
  // pass as a configuration.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<Kind> KindFromName(const std::string& path) {
  const std::string name = UpperName(std::filesystem::path(path).filename().string());
  struct Fixed {
    std::string_view name;
    Kind kind;
  };
  static constexpr Fixed fixed[] = {
      {"USERS.BBS", Kind::kUsers},        {"USERSEXT.BBS", Kind::kUsersExt},
      {"LASTCOMB.BBS", Kind::kLastComb},  {"FILEPATH.QLX", Kind::kFilePaths},
      {"FILES.QLX", Kind::kFileAreas},    {"MESSAGES.QLX", Kind::kMessageAreas},
      {"CONFIG.QLX", Kind::kConfig},      {"USERS", Kind::kRbbsUsers},
      {"USERS.DEF", Kind::kRbbsUsers},    {"SFUSERS.DAT", Kind::kSpitfireUsers},
      {"FILES.RA", Kind::kRaFileAreas},   {"LIDX.DEF", Kind::kLidx},
      {"DIR.CAT", Kind::kDirCat},         {"FILES.BBS", Kind::kFilesBbs},
      {"SFFILES.BBS", Kind::kSfFilesBbs}, {"MSGHDR.BBS", Kind::kHudson},
      {"MSGTXT.BBS", Kind::kHudson},      {"MESSAGES.RA", Kind::kRaMessageAreas},
  };
  // Exact names go first: FILES.QLX and FILEPATH.QLX would otherwise match the FILE*.QLX pattern
  // below and be taken for file lists.
  for (const Fixed& f : fixed)
    if (name == f.name) return f.kind;
  if (name.starts_with("CONFIG.") && IsDigits(name.substr(7))) return Kind::kConfig;
  if (AreaDigits(name, "FILE") || (name.starts_with("FILE") && name.ends_with(".QLX")))
    return Kind::kFileList;
  if (AreaDigits(name, "MSGH") || AreaDigits(name, "MSGT")) return Kind::kMessageArea;
  // Gets the path as given, since the upper-cased name may not exist on a case-sensitive disk.
  if (name.ends_with(".MNU")) return MenuKind(path);
  if (name.ends_with(".DIR")) return Kind::kMasterDirectory;
  return std::nullopt;
}

}  // namespace qlx::records
