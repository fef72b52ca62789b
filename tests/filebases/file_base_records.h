// The records the file base converters read and write, encoded and decoded
// here on their own from the byte tables, so that a fault in the
// programs' layouts cannot hide behind a shared definition.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace filebases_test {

using harness::Bytes;
using Flags = std::array<uint8_t, 4>;

inline constexpr size_t kRaRecord = 126;
inline constexpr size_t kPathRecord = 79;
inline constexpr size_t kAreaRecord = 54;
inline constexpr size_t kListRecord = 110;

inline void PutFlags(Bytes& b, size_t offset, const Flags& flags) {
  for (size_t i = 0; i < 4; ++i) harness::PutU8(b, offset + i, flags[i]);
}

// One FILES.RA record; the bytes nobody reads are filled with 0xEE.
inline Bytes RaArea(std::string_view name, std::string_view directory, uint16_t security = 0,
                    Flags flags = {}, uint16_t sysop_security = 0, Flags sysop_flags = {}) {
  Bytes b(kRaRecord, '\xEE');
  harness::PutText(b, 0, name);
  harness::PutText(b, 32, directory);
  harness::PutU16(b, 114, security);
  PutFlags(b, 116, flags);
  harness::PutU16(b, 120, sysop_security);
  PutFlags(b, 122, sysop_flags);
  return b;
}

// A FILEPATH.QLX record as the converters write it (text bytes behind the
// length are written as 0).
inline Bytes PathRecord(std::string_view directory, uint16_t security, Flags flags, uint16_t path_area) {
  Bytes b(kPathRecord, '\0');
  harness::PutText(b, 0, directory);
  harness::PutU16(b, 61, security);
  PutFlags(b, 63, flags);
  harness::PutU16(b, 67, path_area);
  return b;
}
inline Bytes EmptyPath(uint16_t path_area) { return PathRecord("", 0, {}, path_area); }

inline Bytes AreaRecord(std::string_view name, uint16_t number, uint16_t path_number, uint16_t security,
                        Flags flags, uint16_t sysop_security, Flags sysop_flags) {
  Bytes b(kAreaRecord, '\0');
  harness::PutText(b, 0, name);
  harness::PutU8(b, 33, '*');
  harness::PutU16(b, 34, number);
  harness::PutU16(b, 36, path_number);
  harness::PutU16(b, 42, security);
  PutFlags(b, 44, flags);
  harness::PutU16(b, 48, sysop_security);
  PutFlags(b, 50, sysop_flags);
  return b;
}
inline Bytes EmptyArea(uint16_t number) { return AreaRecord("", number, 1, 0, {}, 1000, {}); }
inline Bytes NamedEmptyArea(std::string_view name, uint16_t number) {
  return AreaRecord(name, number, 1, 0, {}, 1000, {});
}

// A file list record, decoded.
struct ListEntry {
  std::string name, description;
  int32_t size = 0;
  uint16_t date = 0;
  bool operator==(const ListEntry&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ListEntry& e) {
  return os << "{" << e.name << ", \"" << e.description << "\", " << e.size << ", 0x" << std::hex << e.date
            << std::dec << "}";
}

// The entries of a file list; every record must carry the fixed fields
// (Uploader "Sysop", reserved bytes 0).
inline std::vector<ListEntry> ListEntries(const Bytes& file) {
  std::vector<ListEntry> entries;
  for (const Bytes& r : harness::Records(file, kListRecord)) {
    EXPECT_EQ(harness::CountedText(r, 72), "Sysop");
    EXPECT_EQ(harness::U8(r, 70), 0);
    EXPECT_EQ(harness::U8(r, 71), 0);
    EXPECT_EQ(harness::U16(r, 108), 0);
    entries.push_back(
        {harness::CountedText(r, 0), harness::CountedText(r, 13), harness::I32(r, 64), harness::U16(r, 68)});
  }
  return entries;
}

// A file list record as a test writes it into an existing list.
inline Bytes ListRecord(const ListEntry& e) {
  Bytes b(kListRecord, '\0');
  harness::PutText(b, 0, e.name);
  harness::PutText(b, 13, e.description);
  harness::PutU32(b, 64, static_cast<uint32_t>(e.size));
  harness::PutU16(b, 68, e.date);
  harness::PutText(b, 72, "Sysop");
  return b;
}

// Expects the file to hold exactly these records, naming the first that
// differs.
inline std::string Hex(const Bytes& b) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) {
    s += kDigits[c >> 4];
    s += kDigits[c & 15];
    s += ' ';
  }
  return s;
}

inline void ExpectRecords(const Bytes& file, size_t record_size, const std::vector<Bytes>& expected) {
  std::vector<Bytes> records = harness::Records(file, record_size);
  ASSERT_EQ(records.size(), expected.size());
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k] != expected[k]) {
      ADD_FAILURE() << "record " << k << " differs\n  written:  " << Hex(records[k])
                    << "\n  expected: " << Hex(expected[k]);
      return;
    }
  }
}

}  // namespace filebases_test
