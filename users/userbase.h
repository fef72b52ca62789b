// The Quilex user base: USERS.BBS and USERSEXT.BBS, two parallel record
// files in which record k of each describes the same user, and LASTCOMB.BBS;
// and the user files of the other BBS programs that are converted into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "common/record.h"
#include "platform/file.h"

namespace qlx {

// USERS.BBS: the main record of a user.
struct UserRecord {
  Text<35> UserName;      //   0
  Text<35> Alias;         //  36  the user's second name
  Text<15> Password;      //  72
  Word Security;          //  88  never negative
  Byte Attribute1;        //  90
  Byte Attribute2;        //  91
  Byte Attribute3;        //  92
  Byte Attribute4;        //  93
  Bytes<4> UserFlags;     //  94
  Text<14> PhoneNumber1;  //  98
  Text<14> PhoneNumber2;  // 113
};
static_assert(sizeof(UserRecord) == 128);

// USERSEXT.BBS: the extension record of a user. The Ext fields, named after
// their offsets, belong to the BBS; the converters only give them values.
struct UserExtRecord {
  Text<25> Location;     //   0
  DWord LastCallTime;    //  26  DOS date-time
  Word Ext30;            //  30
  Word Ext32;            //  32
  Word Ext34;            //  34
  Word Ext36;            //  36
  Word Ext38;            //  38
  Word Ext40;            //  40
  Word Ext42;            //  42
  Word Ext44;            //  44
  LongInt Ext46;         //  46
  LongInt Ext50;         //  50
  Byte Ext54;            //  54
  Byte Ext55;            //  55
  Word Ext56;            //  56
  Word Ext58;            //  58
  Word Ext60;            //  60
  Byte Ext62;            //  62
  Byte Ext63;            //  63
  Byte Ext64;            //  64
  Bytes<40> Reserved65;  //  65
  Bytes<5> Ext105;       // 105
  Byte Ext110;           // 110
  Byte Ext111;           // 111
  Bytes<8> Reserved112;  // 112
  Word Ext120;           // 120
  Word Ext122;           // 122
  Byte Ext124;           // 124
  Byte Ext125;           // 125
  Bytes<4> Ext126;       // 126
  Word Ext130;           // 130  packed date
  Word Ext132;           // 132  packed date
  Word Ext134;           // 134  packed date
  Byte Ext136;           // 136
  Word Ext137;           // 137
  Word Ext139;           // 139
  Word Ext141;           // 141
  LongInt NameCrc;       // 143  check value of UserName
  LongInt UserIndex;     // 147  number of the user's record
  LongInt Ext151;        // 151
  Word Ext155;           // 155
  Bytes<35> Ext157;      // 157
};
static_assert(sizeof(UserExtRecord) == 192);

// A record of an RBBS-PC user file. Texts are blank-padded characters, not
// counted texts; the last call reads mm-dd-yy and hh:mm, two digits a part.
struct RbbsUserRecord {
  Bytes<31> Name;           //   0
  Bytes<15> Password;       //  31
  Integer SecurityLevel;    //  46
  Bytes<14> Unused48;       //  48
  Bytes<24> CityState;      //  62
  Bytes<19> Unused86;       //  86
  Bytes<2> LastCallMonth;   // 105
  Byte DateSeparator107;    // 107
  Bytes<2> LastCallDay;     // 108
  Byte DateSeparator110;    // 110
  Bytes<2> LastCallYear;    // 111  last two digits
  Byte Unused113;           // 113
  Bytes<2> LastCallHour;    // 114
  Byte TimeSeparator116;    // 116
  Bytes<2> LastCallMinute;  // 117
  Bytes<3> Unused119;       // 119
  Word Counter122;          // 122
  Word Counter124;          // 124
  Word Counter126;          // 126
};
static_assert(sizeof(RbbsUserRecord) == 128);

// A record of a Spitfire SFUSERS.DAT; only the fields read are named.
struct SpitfireUserRecord {
  Text<30> UserName;     //   0
  Text<30> Location;     //  31
  Text<29> Password;     //  62
  Text<21> PhoneNumber;  //  92
  Integer Security;      // 114
  LongInt Counter116;    // 116
  LongInt Counter120;    // 120
  LongInt Counter124;    // 124
  LongInt Counter128;    // 128
  Word Counter132;       // 132
  Bytes<136> Unused134;  // 134
  Byte Setting270;       // 270
  Bytes<44> Unused271;   // 271
};
static_assert(sizeof(SpitfireUserRecord) == 315);

inline constexpr std::string_view kUsersFile = "USERS.BBS";
inline constexpr std::string_view kUsersExtFile = "USERSEXT.BBS";
inline constexpr std::string_view kLastCombFile = "LASTCOMB.BBS";

// A source's security level as the user base keeps it: never negative.
inline uint16_t SecurityFrom(int16_t level) { return level < 0 ? 0 : static_cast<uint16_t>(level); }

// An extension record holding the values that every converter gives a new
// user, with the packed date of the conversion run; every other byte 0.
UserExtRecord NewUserExt(uint16_t run_date);

// Ends the run with the refusal of common/run_sources.h when one of the
// user base files about to be created (LASTCOMB.BBS only with
// `with_last_comb`) is the source file or the configuration. Nothing is
// created then.
void CheckUserBaseTargets(std::string_view source, bool with_last_comb);

// The CRC-32 register over the upper-cased name, without the final
// inversion, so the letter case never changes it.
uint32_t ComputeNameCrc(std::string_view name);

// The user base of a run, open for adding users: USERS.BBS and
// USERSEXT.BBS written side by side, record k of each for the same user.
class UserBase {
 public:
  // CreateUserBase: creates the user base files in UserBasePath, replacing
  // old ones: with `with_last_comb` LASTCOMB.BBS (left empty),
  // USERSEXT.BBS, USERS.BBS; else USERS.BBS, USERSEXT.BBS. A failing create
  // ends the run.
  void Create(bool with_last_comb);
  // AppendUser: sets ext.NameCrc from user.UserName and writes the pair,
  // USERS.BBS first.
  void Append(const UserRecord& user, UserExtRecord& ext);
  // CloseUserBase: closes USERS.BBS, then USERSEXT.BBS.
  void Close();

 private:
  dos::RecordWriter<UserRecord> users_;
  dos::RecordWriter<UserExtRecord> users_ext_;
};

// Every record of a source from where it stands to its end, in order, each
// where the reader's buffer holds it (a run at a time, not copied out); a
// part of a record at the end is error 100 once the whole ones are done.
template <class Record, class Each>
void ForEachSourceRecord(dos::RecordReader<Record>& source, Each&& each) {
  Record spare;
  while (!source.AtEnd())
    for (const Record& record : source.ReadInPlace(std::numeric_limits<size_t>::max(), spare)) each(record);
}

// RBBS leaves unused and deleted records with names that no caller could
// have typed; only names of letters (and the six characters between Z and
// a) and blanks, not starting with a blank, are users.
enum class RbbsName { kUser, kBlankStart, kOtherCharacter };
RbbsName CheckRbbsUserName(const Bytes<31>& name);
inline bool IsRbbsUserName(const Bytes<31>& name) { return CheckRbbsUserName(name) == RbbsName::kUser; }

// One source user into the buffers: the fields the source gives are set,
// every other field keeps what the caller put there (UserIndex and NameCrc
// are the caller's and UserBase::Append's). An RBBS record is one whose
// name passed IsRbbsUserName.
void UserFromRbbs(const RbbsUserRecord& rbbs, UserRecord& user, UserExtRecord& ext);
void UserFromSpitfire(const SpitfireUserRecord& spitfire, UserRecord& user, UserExtRecord& ext);

}  // namespace qlx
