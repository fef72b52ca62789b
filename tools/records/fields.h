// The fields of every record kind, in the order of its layout, handed to a
// visitor with their names: the one place that lists them for the tools.
//
// A visitor has these members:
//   Text(name, cp437)          a counted or fixed-width character field
//   Password(name, cp437)      a text that is a password (a dump that gets
//                              shared must be able to leave it out)
//   Char(name, c)              a single character
//   Number(name, value)        a number
//   CheckValue(name, value)    a 32-bit check value
//   Flags(name, bytes, n)      bytes shown as they are (flags, unknown bytes)
//   PackedDate(name, word)     a packed date
//   DateTime(name, dword)      a DOS date-time
//   Reserved(name, bytes, n, numeric)  a field the converters write as zeros
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "common/record.h"
#include "filebases/file_areas.h"
#include "filebases/remote_access.h"
#include "filelists/file_list.h"
#include "menus/menu.h"
#include "messages/hudson.h"
#include "messages/message_base.h"
#include "messages/remote_access.h"
#include "users/userbase.h"

namespace qlx::records {

// N is deduced from the member, so one helper serves every width, and the visitor, which gets the
// view, needs no overload per width.
template <class V, size_t N>
void TextField(V& v, const char* name, const Text<N>& t) {
  v.Text(name, t.view());
}
// For character fields stored as plain bytes. They reach the visitor through the same Text call as
// counted ones, so it cannot tell the two storage forms apart.
template <class V, size_t N>
void CharsField(V& v, const char* name, const Bytes<N>& b) {
  v.Text(name, CharsOf(b));
}
// The count comes from the member's type, so a field that changes size needs no edit here. The
// pointer leads into the record: a visitor that keeps the bytes beyond the record's life must copy
// them.
template <class V, size_t N>
void FlagsField(V& v, const char* name, const Bytes<N>& b) {
  v.Flags(name, b.data(), N);
}
// Takes byte arrays and number types alike. The visitor gets the member's bytes as they lie in
// memory and, where the type converts to a number, its value too: a two-byte number holding 5
// arrives with n = 2 and numeric 5, an array with n = its size and numeric empty.
template <class V, class T>
void ReservedField(V& v, const char* name, const T& field) {
  std::optional<int64_t> numeric;
  // Has to be `if constexpr`: for a type with no such conversion the cast would not compile. An
  // empty `numeric` tells the visitor that there are only bytes to show.
  if constexpr (std::is_convertible_v<T, int64_t>) numeric = static_cast<int64_t>(field);
  v.Reserved(name, reinterpret_cast<const unsigned char*>(&field), sizeof field, numeric);
}

// The record's type selects the overload, so a caller needs just a typed record and a visitor.
// Here as in the other overloads the calls run straight through and no result is looked at, so a
// visitor cannot stop the walk; what it gathers it keeps in itself, which is why `v` is not const.
template <class V>
void VisitFields(const UserRecord& r, V& v) {
  TextField(v, "UserName", r.UserName);
  TextField(v, "Alias", r.Alias);
  // Must not become a TextField: the separate call is what lets a visitor leave the password out.
  v.Password("Password", r.Password.view());
  v.Number("Security", r.Security);
  v.Number("Attribute1", r.Attribute1);
  v.Number("Attribute2", r.Attribute2);
  v.Number("Attribute3", r.Attribute3);
  v.Number("Attribute4", r.Attribute4);
  FlagsField(v, "UserFlags", r.UserFlags);
  TextField(v, "PhoneNumber1", r.PhoneNumber1);
  TextField(v, "PhoneNumber2", r.PhoneNumber2);
}

// The fields here that are neither text nor a date are split by storage: single values go to
// Number, byte groups such as Ext105 and Ext126 to Flags. A changed member type may therefore need
// another call here, not just another name.
template <class V>
void VisitFields(const UserExtRecord& r, V& v) {
  TextField(v, "Location", r.Location);
  v.DateTime("LastCallTime", r.LastCallTime);
  v.Number("Ext30", r.Ext30);
  v.Number("Ext32", r.Ext32);
  v.Number("Ext34", r.Ext34);
  v.Number("Ext36", r.Ext36);
  v.Number("Ext38", r.Ext38);
  v.Number("Ext40", r.Ext40);
  v.Number("Ext42", r.Ext42);
  v.Number("Ext44", r.Ext44);
  v.Number("Ext46", r.Ext46);
  v.Number("Ext50", r.Ext50);
  v.Number("Ext54", r.Ext54);
  v.Number("Ext55", r.Ext55);
  v.Number("Ext56", r.Ext56);
  v.Number("Ext58", r.Ext58);
  v.Number("Ext60", r.Ext60);
  v.Number("Ext62", r.Ext62);
  v.Number("Ext63", r.Ext63);
  v.Number("Ext64", r.Ext64);
  ReservedField(v, "Reserved65", r.Reserved65);
  FlagsField(v, "Ext105", r.Ext105);
  v.Number("Ext110", r.Ext110);
  v.Number("Ext111", r.Ext111);
  ReservedField(v, "Reserved112", r.Reserved112);
  v.Number("Ext120", r.Ext120);
  v.Number("Ext122", r.Ext122);
  v.Number("Ext124", r.Ext124);
  v.Number("Ext125", r.Ext125);
  FlagsField(v, "Ext126", r.Ext126);
  // Dates are handed over as the stored word; decoding it, and deciding what to show for zero or
  // an impossible date, is the visitor's work.
  v.PackedDate("Ext130", r.Ext130);
  v.PackedDate("Ext132", r.Ext132);
  v.PackedDate("Ext134", r.Ext134);
  v.Number("Ext136", r.Ext136);
  v.Number("Ext137", r.Ext137);
  v.Number("Ext139", r.Ext139);
  v.Number("Ext141", r.Ext141);
  // Passes through a signed 32-bit value to an unsigned one, which keeps all the bits: a stored -1
  // arrives as 4294967295. Number would show such a value as negative.
  v.CheckValue("NameCrc", static_cast<uint32_t>(static_cast<int32_t>(r.NameCrc)));
  v.Number("UserIndex", r.UserIndex);
  v.Number("Ext151", r.Ext151);
  v.Number("Ext155", r.Ext155);
  FlagsField(v, "Ext157", r.Ext157);
}

// The three reserved members at the end stay separate calls, so a value found in one of them is
// reported under its own name.
template <class V>
void VisitFields(const FilePathRecord& r, V& v) {
  TextField(v, "DirectoryPath", r.DirectoryPath);
  v.Number("PathSecurity", r.PathSecurity);
  FlagsField(v, "PathFlags", r.PathFlags);
  v.Number("PathArea", r.PathArea);
  ReservedField(v, "Reserved69", r.Reserved69);
  ReservedField(v, "Reserved70", r.Reserved70);
  ReservedField(v, "Reserved78", r.Reserved78);
}

// Reserved members are visited at their places in the layout, not gathered at the end, so a dump
// in call order follows the record. PathNumber is handed over as a bare number; no path record is
// looked up for it.
template <class V>
void VisitFields(const FileAreaRecord& r, V& v) {
  TextField(v, "AreaName", r.AreaName);
  ReservedField(v, "Reserved31", r.Reserved31);
  ReservedField(v, "Reserved32", r.Reserved32);
  // Goes to Char, not Number, so the visitor can show it as a character.
  v.Char("MarkChar", r.MarkChar);
  v.Number("AreaNumber", r.AreaNumber);
  v.Number("PathNumber", r.PathNumber);
  ReservedField(v, "Reserved38", r.Reserved38);
  ReservedField(v, "Reserved40", r.Reserved40);
  v.Number("AreaSecurity", r.AreaSecurity);
  FlagsField(v, "AreaFlags", r.AreaFlags);
  v.Number("SysopSecurity", r.SysopSecurity);
  FlagsField(v, "SysopFlags", r.SysopFlags);
}

// The size is a plain number while the date beside it goes to PackedDate; sent to Number, it would
// show as an undecoded word.
template <class V>
void VisitFields(const FileListRecord& r, V& v) {
  TextField(v, "FileName", r.FileName);
  TextField(v, "Description", r.Description);
  v.Number("FileSize", r.FileSize);
  v.PackedDate("FileDate", r.FileDate);
  ReservedField(v, "Reserved70", r.Reserved70);
  ReservedField(v, "Reserved71", r.Reserved71);
  TextField(v, "Uploader", r.Uploader);
  ReservedField(v, "Reserved108", r.Reserved108);
}

// Covers the header alone: TextOffset and TextLength are given as numbers, and a visitor that
// wants the message's text must fetch it itself. Each address is four numbers from zone to point,
// destination first.
template <class V>
void VisitFields(const MessageHeaderRecord& r, V& v) {
  ReservedField(v, "Reserved0", r.Reserved0);
  ReservedField(v, "Reserved2", r.Reserved2);
  v.Number("TextOffset", r.TextOffset);
  v.Number("TextLength", r.TextLength);
  v.Number("DestZone", r.DestZone);
  v.Number("DestNet", r.DestNet);
  v.Number("DestNode", r.DestNode);
  v.Number("DestPoint", r.DestPoint);
  v.Number("OrigZone", r.OrigZone);
  v.Number("OrigNet", r.OrigNet);
  v.Number("OrigNode", r.OrigNode);
  v.Number("OrigPoint", r.OrigPoint);
  v.Number("Cost", r.Cost);
  v.Number("MessageAttr", r.MessageAttr);
  v.Number("NetAttr", r.NetAttr);
  ReservedField(v, "Reserved32", r.Reserved32);
  // Both times are whole double words for DateTime, unlike the Hudson header, which holds its time
  // and date as text.
  v.DateTime("WrittenDateTime", r.WrittenDateTime);
  v.DateTime("EntryDateTime", r.EntryDateTime);
  TextField(v, "ToName", r.ToName);
  TextField(v, "FromName", r.FromName);
  TextField(v, "Subject", r.Subject);
}

// Each of the three access levels is a number followed by its flag bytes, in the order read,
// write, sysop. The names alone tell the three pairs apart, so a visitor should not go by
// position.
template <class V>
void VisitFields(const MessageAreaRecord& r, V& v) {
  TextField(v, "AreaName", r.AreaName);
  ReservedField(v, "Reserved31", r.Reserved31);
  v.Number("AreaType", r.AreaType);
  v.Number("MessageKinds", r.MessageKinds);
  v.Number("AreaOptions", r.AreaOptions);
  v.Number("AreaOptions2", r.AreaOptions2);
  ReservedField(v, "Reserved66", r.Reserved66);
  v.Number("PurgeDays", r.PurgeDays);
  v.Number("PurgeReceivedDays", r.PurgeReceivedDays);
  v.Number("PurgeCount", r.PurgeCount);
  ReservedField(v, "Reserved71", r.Reserved71);
  v.Number("ReadSecurity", r.ReadSecurity);
  FlagsField(v, "ReadFlags", r.ReadFlags);
  v.Number("WriteSecurity", r.WriteSecurity);
  FlagsField(v, "WriteFlags", r.WriteFlags);
  v.Number("SysopSecurity", r.SysopSecurity);
  FlagsField(v, "SysopFlags", r.SysopFlags);
  TextField(v, "OriginLine", r.OriginLine);
  v.Number("AkaNumber", r.AkaNumber);
  ReservedField(v, "Reserved143", r.Reserved143);
  ReservedField(v, "Reserved144", r.Reserved144);
  // Two single characters, visited apart so that each has a name; joined as one text they could
  // not be told from a character field.
  v.Char("MarkChar1", r.MarkChar1);
  v.Char("MarkChar2", r.MarkChar2);
  ReservedField(v, "Reserved147", r.Reserved147);
  ReservedField(v, "Reserved163", r.Reserved163);
}

// The first eight fields have the same names and order as those of StandardMenuRecord, so dumps of
// a source item and its converted one can be compared line by line. The reserved fields after them
// have no counterpart there.
template <class V>
void VisitFields(const MenuRecord& r, V& v) {
  v.Number("ItemType", r.ItemType);
  v.Number("Security", r.Security);
  FlagsField(v, "Flags", r.Flags);
  TextField(v, "DisplayText", r.DisplayText);
  v.Char("HotKey", r.HotKey);
  TextField(v, "ItemData", r.ItemData);
  v.Number("Foreground", r.Foreground);
  v.Number("Background", r.Background);
  ReservedField(v, "Reserved192", r.Reserved192);
  ReservedField(v, "Reserved193", r.Reserved193);
  ReservedField(v, "Reserved195", r.Reserved195);
  ReservedField(v, "Reserved197", r.Reserved197);
  ReservedField(v, "Reserved198", r.Reserved198);
}

// ---- the sources

template <class V>
void VisitFields(const RbbsUserRecord& r, V& v) {
  // This record's text is in fixed-width fields, hence CharsField and not TextField.
  CharsField(v, "Name", r.Name);
  // Converted by CharsOf like the other text, but sent to Password; CharsField would hand it to
  // Text and so into a shared dump.
  v.Password("Password", CharsOf(r.Password));
  v.Number("SecurityLevel", r.SecurityLevel);
  // The unused byte groups of this record go to Flags, so they are shown as they are. Those of
  // SpitfireUserRecord go to Reserved instead, and a visitor that treats the two calls differently
  // will show the two kinds differently.
  FlagsField(v, "Unused48", r.Unused48);
  CharsField(v, "CityState", r.CityState);
  FlagsField(v, "Unused86", r.Unused86);
  CharsField(v, "LastCallMonth", r.LastCallMonth);
  // The separators are fields of their own, so a damaged date shows exactly which byte is wrong.
  // The cast gives Char the character type it expects.
  v.Char("DateSeparator107", static_cast<char>(r.DateSeparator107));
  CharsField(v, "LastCallDay", r.LastCallDay);
  v.Char("DateSeparator110", static_cast<char>(r.DateSeparator110));
  CharsField(v, "LastCallYear", r.LastCallYear);
  v.Number("Unused113", r.Unused113);
  CharsField(v, "LastCallHour", r.LastCallHour);
  v.Char("TimeSeparator116", static_cast<char>(r.TimeSeparator116));
  CharsField(v, "LastCallMinute", r.LastCallMinute);
  FlagsField(v, "Unused119", r.Unused119);
  v.Number("Counter122", r.Counter122);
  v.Number("Counter124", r.Counter124);
  v.Number("Counter126", r.Counter126);
}

// The text here is counted, so the password is taken with view() where the RBBS record needs
// CharsOf.
template <class V>
void VisitFields(const SpitfireUserRecord& r, V& v) {
  TextField(v, "UserName", r.UserName);
  TextField(v, "Location", r.Location);
  v.Password("Password", r.Password.view());
  TextField(v, "PhoneNumber", r.PhoneNumber);
  v.Number("Security", r.Security);
  v.Number("Counter116", r.Counter116);
  v.Number("Counter120", r.Counter120);
  v.Number("Counter124", r.Counter124);
  v.Number("Counter128", r.Counter128);
  v.Number("Counter132", r.Counter132);
  ReservedField(v, "Unused134", r.Unused134);
  v.Number("Setting270", r.Setting270);
  ReservedField(v, "Unused271", r.Unused271);
}

// One record holds both the area's name and its directory. In the converted form these are spread
// over FileAreaRecord and FilePathRecord, so a comparison of the two forms has to look at both.
template <class V>
void VisitFields(const RaFileAreaRecord& r, V& v) {
  TextField(v, "AreaName", r.AreaName);
  ReservedField(v, "Unread31", r.Unread31);
  TextField(v, "AreaDirectory", r.AreaDirectory);
  ReservedField(v, "Unread73", r.Unread73);
  v.Number("AreaSecurity", r.AreaSecurity);
  FlagsField(v, "AreaFlags", r.AreaFlags);
  v.Number("SysopSecurity", r.SysopSecurity);
  FlagsField(v, "SysopFlags", r.SysopFlags);
}

// The addresses are laid out differently from MessageHeaderRecord's: net and node of both ends
// come first, the zones follow, and there are no points. Match these fields by name, never by
// position.
template <class V>
void VisitFields(const HudsonHeaderRecord& r, V& v) {
  v.Number("MessageNumber", r.MessageNumber);
  ReservedField(v, "Unused2", r.Unused2);
  v.Number("FirstBlock", r.FirstBlock);
  v.Number("BlockCount", r.BlockCount);
  v.Number("DestNet", r.DestNet);
  v.Number("DestNode", r.DestNode);
  v.Number("OrigNet", r.OrigNet);
  v.Number("OrigNode", r.OrigNode);
  v.Number("DestZone", r.DestZone);
  v.Number("OrigZone", r.OrigZone);
  v.Number("Cost", r.Cost);
  v.Number("MessageAttr", r.MessageAttr);
  v.Number("NetAttr", r.NetAttr);
  v.Number("BoardNumber", r.BoardNumber);
  // Time and date are text, so they reach the visitor unparsed, whatever characters they hold.
  TextField(v, "TimeText", r.TimeText);
  TextField(v, "DateText", r.DateText);
  TextField(v, "ToName", r.ToName);
  TextField(v, "FromName", r.FromName);
  TextField(v, "Subject", r.Subject);
}

// Many names agree with MessageAreaRecord, but AreaAttributes and AkaIndex are this record's own.
// A tool that pairs fields by name will not match them with AreaOptions or AkaNumber.
template <class V>
void VisitFields(const RaMessageAreaRecord& r, V& v) {
  TextField(v, "AreaName", r.AreaName);
  v.Number("AreaType", r.AreaType);
  v.Number("MessageKinds", r.MessageKinds);
  v.Number("AreaAttributes", r.AreaAttributes);
  v.Number("PurgeDays", r.PurgeDays);
  v.Number("PurgeReceivedDays", r.PurgeReceivedDays);
  v.Number("PurgeCount", r.PurgeCount);
  v.Number("ReadSecurity", r.ReadSecurity);
  FlagsField(v, "ReadFlags", r.ReadFlags);
  v.Number("WriteSecurity", r.WriteSecurity);
  FlagsField(v, "WriteFlags", r.WriteFlags);
  v.Number("SysopSecurity", r.SysopSecurity);
  FlagsField(v, "SysopFlags", r.SysopFlags);
  TextField(v, "OriginLine", r.OriginLine);
  v.Number("AkaIndex", r.AkaIndex);
}

// Keep these names and their order in step with MenuRecord, or a source item and its converted one
// no longer line up in a dump.
template <class V>
void VisitFields(const StandardMenuRecord& r, V& v) {
  v.Number("ItemType", r.ItemType);
  v.Number("Security", r.Security);
  FlagsField(v, "Flags", r.Flags);
  TextField(v, "DisplayText", r.DisplayText);
  v.Char("HotKey", r.HotKey);
  TextField(v, "ItemData", r.ItemData);
  v.Number("Foreground", r.Foreground);
  v.Number("Background", r.Background);
}

}  // namespace qlx::records
