// Builds Hudson message bases (MSGHDR.BBS, MSGTXT.BBS) for the tests and
// reads back the Quilex area files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace messages_test {

using harness::Bytes;

// Assembles a Hudson message base in memory, a 187-byte header for each message and its text in
// 256-byte blocks, and takes apart the area files converted from it. HudsonBase::Add appends to
// two public byte strings, which a test may still alter before Write puts them on disk as a pair.
// TextOf and Unpack work on the other side, on fields of the 186-byte area headers, whose layout
// differs from the Hudson one.
struct HudsonMessage {
  int16_t number = 1;
  uint8_t board = 1;
  uint8_t attr = 0;
  uint8_t net_attr = 0;
  std::string time = "14:30";
  std::string date = "06-15-93";
  std::string to = "All";
  std::string from = "Sysop";
  std::string subject = "Hello";
  std::vector<std::string> blocks = {"Hello, world.\r"};  // used characters per block
  int first_block = -1;                                   // where its blocks are; -1: appended to MSGTXT.BBS
  int block_count = -1;                                   // -1: the number of blocks above
  uint16_t dest_net = 0, dest_node = 0, orig_net = 0, orig_node = 0, cost = 0;
  uint8_t dest_zone = 0, orig_zone = 0;
};

inline constexpr size_t kHudsonHeaderSize = 187;
inline constexpr size_t kHeaderSize = 186;

class HudsonBase {
 public:
  void Add(const HudsonMessage& m) {
    int first = m.first_block;
    if (first < 0) {
      // The index is counted in blocks, not bytes: with 1024 bytes of text stored, the next
      // message starts at block 4.
      first = static_cast<int>(text.size() / 256);
      for (const std::string& b : m.blocks) {
        Bytes block(256, '\0');
        harness::PutText(block, 0, b);
        text += block;
      }
    }
    Bytes h(kHudsonHeaderSize, '\0');
    harness::PutU16(h, 0, static_cast<uint16_t>(m.number));
    harness::PutU16(h, 2, 0xA5A5);
    harness::PutU16(h, 8, static_cast<uint16_t>(first));
    // With first_block set, m.blocks is not stored and only supplies this default count, so
    // messages can share blocks or claim ones that do not exist.
    harness::PutU16(h, 10, static_cast<uint16_t>(m.block_count >= 0 ? m.block_count : m.blocks.size()));
    harness::PutU16(h, 12, m.dest_net);
    harness::PutU16(h, 14, m.dest_node);
    harness::PutU16(h, 16, m.orig_net);
    harness::PutU16(h, 18, m.orig_node);
    harness::PutU8(h, 20, m.dest_zone);
    harness::PutU8(h, 21, m.orig_zone);
    harness::PutU16(h, 22, m.cost);
    harness::PutU8(h, 24, m.attr);
    harness::PutU8(h, 25, m.net_attr);
    harness::PutU8(h, 26, m.board);
    harness::PutText(h, 27, m.time);
    harness::PutText(h, 33, m.date);
    harness::PutText(h, 42, m.to);
    harness::PutText(h, 78, m.from);
    harness::PutText(h, 114, m.subject);
    headers += h;
  }
  void Write(harness::TempTree& tree, const std::string& dir) const {
    tree.Write(dir + "/MSGHDR.BBS", headers);
    tree.Write(dir + "/MSGTXT.BBS", text);
  }
  Bytes headers, text;
};

// The text a header points at, as stored.
inline Bytes TextOf(const Bytes& header, const Bytes& text_file) {
  uint32_t offset = harness::U32(header, 4), length = harness::U32(header, 8);
  // The sum is taken in 64 bits because two 32-bit values could wrap round and pass the check. The
  // marker makes a bad header fail a comparison instead of letting substr throw.
  if (offset + static_cast<uint64_t>(length) > text_file.size()) return "<beyond the text file>";
  return text_file.substr(offset, length);
}

struct DateTime {
  int year, month, day, hour, minute, second;
  bool operator==(const DateTime&) const = default;
};

inline DateTime Unpack(uint32_t dos) {
  auto time = static_cast<uint16_t>(dos & 0xFFFF), date = static_cast<uint16_t>(dos >> 16);
  // 0x1ACF73C0 splits into date 0x1ACF and time 0x73C0, giving 13 + 1980 = 1993, month 6, day 15
  // and 14:30. Seconds are stored halved, so odd ones are lost.
  return {(date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2};
}

inline std::ostream& operator<<(std::ostream& os, const DateTime& t) {
  return os << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
            << t.second;
}

}  // namespace messages_test
