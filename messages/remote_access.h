// Remote Access message area definitions (MESSAGES.RA) and their turn into
// Quilex message areas.
#pragma once

#include "common/record.h"
#include "messages/message_base.h"

namespace qlx {

struct RaMessageAreaRecord {
  Text<40> AreaName;
  Byte AreaType;          // 0, 1 or 2
  Byte MessageKinds;      // 0 both, 1 private only, 2 public only, 3 read-only
  Byte AreaAttributes;
  Byte PurgeDays;
  Byte PurgeReceivedDays;
  Word PurgeCount;
  Word ReadSecurity;
  Bytes<4> ReadFlags;
  Word WriteSecurity;
  Bytes<4> WriteFlags;
  Word SysopSecurity;
  Bytes<4> SysopFlags;
  Text<60> OriginLine;
  Byte AkaIndex;          // from 0
};
static_assert(sizeof(RaMessageAreaRecord) == 128);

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
