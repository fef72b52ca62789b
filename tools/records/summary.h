// What a record holds at a glance: whether the converter that reads it (or
// the BBS, for the files the converters write) passes it over and why, and
// the date it carries. qlxdump --summary and the migration tool's counts
// rest on these.
#pragma once

#include <cstdint>
#include <optional>

#include "common/routines.h"
#include "filebases/converters.h"
#include "messages/converters.h"
#include "tools/records/fields.h"
#include "users/converters.h"

namespace qlx::records {

// A day as yyyymmdd, comparable as a number.
using Day = uint32_t;

std::optional<Day> DayOfPacked(uint16_t packed);
std::optional<Day> DayOfDateTime(uint32_t dos_date_time);

// Null when the record counts (is in use); else why it is passed over.
// `index` is the record's number from 0.
inline const char* PassedOver(const UserRecord& r, uint64_t) {
  return r.UserName.size() == 0 ? "empty name" : nullptr;
}
inline const char* PassedOver(const UserExtRecord&, uint64_t) { return nullptr; }
inline const char* PassedOver(const FilePathRecord& r, uint64_t) {
  return r.DirectoryPath.size() == 0 ? "place holder" : nullptr;
}
inline const char* PassedOver(const FileAreaRecord& r, uint64_t) {
  return r.AreaName.size() == 0 ? "no definition" : nullptr;
}
inline const char* PassedOver(const FileListRecord&, uint64_t) { return nullptr; }
inline const char* PassedOver(const MessageHeaderRecord&, uint64_t) { return nullptr; }
inline const char* PassedOver(const MessageAreaRecord& r, uint64_t) {
  return r.AreaType == 4 ? "no area" : r.AreaName.size() == 0 ? "no name" : nullptr;
}
inline const char* PassedOver(const MenuRecord&, uint64_t) { return nullptr; }
// A source's records in the words of its converter's summary.
inline const char* PassedOver(const RbbsUserRecord& r, uint64_t) {
  const std::optional<size_t> why = KolvaruPassesOver(r);
  return why ? kKolvaruReasons[*why].data() : nullptr;
}
inline const char* PassedOver(const SpitfireUserRecord&, uint64_t) { return nullptr; }
// DEMPRIF's own rule and words (unused, no name, no directory); the
// reasons are literals, so their views end in a NUL.
inline const char* PassedOver(const RaFileAreaRecord& r, uint64_t index) {
  if (index >= kRaAreaCount) return "beyond area 200";
  const auto why = ListedAreaDirectory(r).passed_over;
  return why ? kDemprifAreaReasons[*why].data() : nullptr;
}
inline const char* PassedOver(const HudsonHeaderRecord& r, uint64_t) {
  const std::optional<size_t> why = TorsemaPassesOver(r);
  return why ? kTorsemaReasons[*why].data() : nullptr;
}
inline const char* PassedOver(const RaMessageAreaRecord&, uint64_t index) {
  return index >= kRaMessageAreas ? "beyond area 200" : nullptr;
}
inline const char* PassedOver(const StandardMenuRecord&, uint64_t) { return nullptr; }

// The date a record carries, where it carries one.
template <class Record>
std::optional<Day> DayOf(const Record&) {
  return std::nullopt;
}
inline std::optional<Day> DayOf(const UserExtRecord& r) { return DayOfDateTime(r.LastCallTime); }
inline std::optional<Day> DayOf(const FileListRecord& r) { return DayOfPacked(r.FileDate); }
inline std::optional<Day> DayOf(const MessageHeaderRecord& r) { return DayOfDateTime(r.WrittenDateTime); }
std::optional<Day> DayOf(const HudsonHeaderRecord& r);

}  // namespace qlx::records
