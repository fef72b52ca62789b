// The kinds of file the tools read: the files the converters write and
// every source they read. A kind is told by the file's name, or named on
// the command line (--type) for a renamed copy or standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx::records {

enum class Kind {
  // Written by the converters.
  kUsers,         // USERS.BBS
  kUsersExt,      // USERSEXT.BBS
  kLastComb,      // LASTCOMB.BBS
  kFilePaths,     // FILEPATH.QLX
  kFileAreas,     // FILES.QLX
  kFileList,      // FILEnnn.BBS, FILE<code>.QLX
  kMessageAreas,  // MESSAGES.QLX
  kMessageArea,   // MSGHnnn.BBS with MSGTnnn.BBS
  kMenu,          // a Quilex *.MNU
  kConfig,        // CONFIG.QLX, CONFIG.<node>
  // Read by the converters.
  kRbbsUsers,        // the RBBS-PC user file (USERS)
  kSpitfireUsers,    // SFUSERS.DAT
  kRaFileAreas,      // FILES.RA
  kLidx,             // LIDX.DEF
  kDirCat,           // DIR.CAT
  kMasterDirectory,  // an RBBS-PC master directory (*.DIR)
  kFilesBbs,         // FILES.BBS
  kSfFilesBbs,       // SFFILES.BBS
  kHudson,           // MSGHDR.BBS with MSGTXT.BBS
  kRaMessageAreas,   // MESSAGES.RA
  kStandardMenu,     // a standard *.MNU
};

struct KindInfo {
  Kind kind;
  const char* type;   // the name --type takes
  const char* title;  // the record layout's name, or what the file holds
};
const std::vector<KindInfo>& AllKinds();
const KindInfo& InfoOf(Kind kind);
std::optional<Kind> KindFromType(std::string_view type);

// The kind of a file by its name (any letter case). Both kinds of menu end
// in .MNU: the file's first record tells them apart (the Quilex signature).
std::optional<Kind> KindFromName(const std::string& path);

// Upper case of a-z only, as the converters compare names.
std::string UpperName(std::string_view name);

// The three-digit area number of MSGHnnn.BBS / MSGTnnn.BBS / FILEnnn.BBS,
// when the name (upper case) has that form with the prefix given.
std::optional<std::string> AreaDigits(std::string_view upper_name, std::string_view prefix);

}  // namespace qlx::records
