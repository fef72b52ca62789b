/*
 * Turns Remote Access area records into Quilex ones through a buffer that carries over from one
 * record to the next. StartingArea makes that buffer, ConvertArea overwrites most of its fields,
 * and SetEmptyArea resets it to a record without an area. What a conversion leaves alone therefore
 * comes from the record before.
 */
#include "messages/remote_access.h"

#include "common/routines.h"

namespace qlx {
namespace {

constexpr uint16_t kSysopSecurity = 1000;
constexpr uint8_t kNoArea = 4;
constexpr uint8_t kBothKinds = 2;
constexpr uint8_t kOptionsBase = 0x10;   // bit 4
constexpr uint8_t kOptions2Base = 0x40;  // bit 6

// The values every record starts from: no security, both kinds, the first
// network address, the fixed options and marks.
void SetBaseValues(MessageAreaRecord& area, uint8_t area_type, char mark2) {
  area.AreaName.set("");
  area.Reserved31.set("");
  area.AreaType = area_type;
  area.MessageKinds = kBothKinds;
  area.AreaOptions = kOptionsBase;
  area.AreaOptions2 = kOptions2Base;
  area.Reserved66 = 0;
  area.PurgeDays = 0;
  area.PurgeReceivedDays = 0;
  area.PurgeCount = 0;
  area.Reserved71 = 0;
  area.ReadSecurity = 0;
  area.ReadFlags = {};
  area.WriteSecurity = 0;
  area.WriteFlags = {};
  area.SysopSecurity = kSysopSecurity;
  area.SysopFlags = {};
  area.OriginLine.set("");
  area.AkaNumber = 1;
  area.Reserved143 = 0;
  area.Reserved144 = 0;
  area.MarkChar1 = 'A';
  area.MarkChar2 = mark2;
  area.Reserved147 = {};
  area.Reserved163 = 0;
}

constexpr uint8_t kRaReadOnly = 3;

// Read-only and public both give 0; ConvertArea keeps them apart through the write rights.
uint8_t QuilexKinds(uint8_t ra_kinds, uint8_t previous) {
  switch (ra_kinds) {
    case 0:
      return 2;  // private and public
    case 1:
      return 1;        // private only
    case 2:            // public only
    case kRaReadOnly:  // read-only: public, written by the sysop alone
      return 0;
    default:
      return previous;
  }
}

}  // namespace

MessageAreaRecord StartingArea() {
  // Setting an empty text leaves the bytes behind its length alone, so they are zeroed here first.
  MessageAreaRecord area = ZeroRecord<MessageAreaRecord>();
  SetBaseValues(area, 0, '*');
  return area;
}

void ConvertArea(const RaMessageAreaRecord& source, MessageAreaRecord& area) {
  area.AreaName.set(source.AreaName.str());
  // After SetEmptyArea, a source type of 3 leaves the 4 standing, and the record still defines no
  // area.
  if (source.AreaType <= 2) area.AreaType = source.AreaType;
  area.PurgeDays = source.PurgeDays;
  area.PurgeReceivedDays = source.PurgeReceivedDays;
  area.PurgeCount = source.PurgeCount;
  area.ReadSecurity = source.ReadSecurity;
  area.ReadFlags = source.ReadFlags;
  area.WriteSecurity = source.WriteSecurity;
  area.WriteFlags = source.WriteFlags;
  area.SysopSecurity = source.SysopSecurity;
  area.SysopFlags = source.SysopFlags;
  area.MessageKinds = QuilexKinds(source.MessageKinds, area.MessageKinds);
  // Must follow the plain copy above: with write security 10 and sysop security 500, a read-only
  // area ends up with 500.
  if (source.MessageKinds == kRaReadOnly) {
    area.WriteSecurity = source.SysopSecurity;
    area.WriteFlags = source.SysopFlags;
  }
  area.OriginLine.set(source.OriginLine.str());
  area.AkaNumber = static_cast<uint8_t>(source.AkaIndex + 1);
  // Starts afresh, or option bits set for the previous area would stay on.
  area.AreaOptions = kOptionsBase;
  area.AreaOptions2 = kOptions2Base;
  area.Reserved66 = 0;
  if (BitIsSet(3, source.AreaAttributes)) SetBit(3, true, area.AreaOptions);
  if (BitIsSet(2, source.AreaAttributes)) SetBit(5, true, area.AreaOptions);
}

// ConvertArea leaves MarkChar2 alone, so this 'A' stays for areas converted later into the same
// buffer.
void SetEmptyArea(MessageAreaRecord& area) { SetBaseValues(area, kNoArea, 'A'); }

}  // namespace qlx
