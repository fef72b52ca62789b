// Remote Access message area definitions (MESSAGES.RA) and their turn into
// Quilex message areas.
#pragma once

#include <cstddef>

#include "common/record.h"
#include "messages/message_base.h"

namespace qlx {

struct RaMessageAreaRecord {
  Text<40> AreaName;       //   0
  Byte AreaType;           //  41  0, 1 or 2
  Byte MessageKinds;       //  42  0 both, 1 private only, 2 public only, 3 read-only
  Byte AreaAttributes;     //  43
  Byte PurgeDays;          //  44
  Byte PurgeReceivedDays;  //  45
  Word PurgeCount;         //  46
  Word ReadSecurity;       //  48
  Bytes<4> ReadFlags;      //  50
  Word WriteSecurity;      //  54
  Bytes<4> WriteFlags;     //  56
  Word SysopSecurity;      //  60
  Bytes<4> SysopFlags;     //  62
  Text<60> OriginLine;     //  66
  Byte AkaIndex;           // 127  from 0
};
static_assert(sizeof(RaMessageAreaRecord) == 128);
static_assert(offsetof(RaMessageAreaRecord, AreaType) == 41);
static_assert(offsetof(RaMessageAreaRecord, AkaIndex) == 127);

inline constexpr int kRaMessageAreas = 200;

// The buffer before the first converted area.
MessageAreaRecord StartingArea();

// Converts one area into the buffer; fields the source does not set (and
// an unknown type or kind) keep what the buffer held before.
void ConvertArea(const RaMessageAreaRecord& source, MessageAreaRecord& area);

// Turns the buffer into a record that defines no area. The bytes behind
// the texts' lengths stay as they were.
void SetEmptyArea(MessageAreaRecord& area);

}  // namespace qlx
