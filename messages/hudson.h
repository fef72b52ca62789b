// The Hudson message base: MSGHDR.BBS (one header per message) and
// MSGTXT.BBS (256-byte text blocks).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/record.h"
#include "messages/message_base.h"
#include "platform/file.h"
#include "platform/system.h"

namespace qlx {

struct HudsonHeaderRecord {
  Integer MessageNumber;  //   0
  Bytes<6> Unused2;       //   2
  Word FirstBlock;        //   8  from 0
  Word BlockCount;        //  10
  Word DestNet;           //  12
  Word DestNode;          //  14
  Word OrigNet;           //  16
  Word OrigNode;          //  18
  Byte DestZone;          //  20
  Byte OrigZone;          //  21
  Word Cost;              //  22
  Byte MessageAttr;       //  24  bit 0: deleted
  Byte NetAttr;           //  25
  Byte BoardNumber;       //  26
  Text<5> TimeText;       //  27  hh:mm
  Text<8> DateText;       //  33  mm-dd-yy
  Text<35> ToName;        //  42
  Text<35> FromName;      //  78
  Text<72> Subject;       // 114
};
static_assert(sizeof(HudsonHeaderRecord) == 187);
static_assert(offsetof(HudsonHeaderRecord, DateText) == 33);
static_assert(offsetof(HudsonHeaderRecord, ToName) == 42);
static_assert(offsetof(HudsonHeaderRecord, FromName) == 78);
static_assert(offsetof(HudsonHeaderRecord, Subject) == 114);

// A block of MSGTXT.BBS: a counted text of up to 255 characters.
struct HudsonTextBlock {
  Text<255> Characters;  //   0
};
static_assert(sizeof(HudsonTextBlock) == 256);

inline constexpr uint8_t kDeletedBit = 0;

// Boards 1 to 200 become Quilex areas; deleted messages are passed over.
// A deleted message counts as deleted whatever its board.
enum class HudsonMessage { kConverted, kDeleted, kBoardOutside };
HudsonMessage CheckHudsonMessage(const HudsonHeaderRecord& h);
inline bool IsConverted(const HudsonHeaderRecord& h) {
  return CheckHudsonMessage(h) == HudsonMessage::kConverted;
}

// The DOS date-time of a message's TimeText and DateText. Each part that
// does not read, or lies out of its range, is taken from the run's start;
// the seconds are 0. Two-digit years 80 to 99 are 1980 to 1999, 00 to 79
// are 2000 to 2079.
uint32_t WrittenDateTime(const HudsonHeaderRecord& h, const dos::DateTime& run);

// The fields of a Quilex header that come from the Hudson header; the
// others (the entry time, the text's place) keep what the buffer holds.
void HeaderFromHudson(const HudsonHeaderRecord& source, const dos::DateTime& run,
                      MessageHeaderRecord& header);

// Writes the message's text to `text`: the characters of its blocks of
// MSGTXT.BBS, one block at a time, never held whole; a block is read where
// the read buffer holds it, into `block` where the buffer's end cuts it.
void CopyHudsonText(const HudsonHeaderRecord& h, dos::RecordReader<HudsonTextBlock>& blocks,
                    HudsonTextBlock& block, dos::ByteWriter& text);

}  // namespace qlx
