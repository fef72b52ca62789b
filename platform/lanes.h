// Eight bytes tested at once: the byte lanes of a 64-bit word. Each test
// sets the high bit of every lane that passes and clears every other bit,
// so that "all eight pass" is one compare with kLaneHighBits. Record
// fields and console texts are short runs of ASCII, where one test a word
// replaces eight tests a byte.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace dos {

// The lanes are the bytes in memory order, lane 0 the lowest address: the
// word is read as the little-endian machine holds it.
static_assert(std::endian::native == std::endian::little);

inline constexpr uint64_t kLaneOnes = 0x0101010101010101u;
inline constexpr uint64_t kLaneHighBits = kLaneOnes * 0x80;

inline uint64_t LoadLanes(const void* bytes) {
  uint64_t w;
  std::memcpy(&w, bytes, sizeof w);
  return w;
}
inline void StoreLanes(void* bytes, uint64_t w) { std::memcpy(bytes, &w, sizeof w); }

// The lanes whose byte lies from `low` to `high`, both below 0x80, in a
// word known to hold no byte from 0x80 up (see AnyLaneFrom80): a lane's
// sums then stay within it (seven bits plus at most 0x80). For any other
// word the result means nothing.
constexpr uint64_t AsciiLanesInRange(uint64_t w, uint8_t low, uint8_t high) {
  const uint64_t at_least_low = w + kLaneOnes * (0x80u - low);
  const uint64_t above_high = w + kLaneOnes * (0x7Fu - high);
  return at_least_low & ~above_high & kLaneHighBits;
}
constexpr uint64_t AsciiLanesEqual(uint64_t w, uint8_t c) { return AsciiLanesInRange(w, c, c); }
constexpr bool AnyLaneFrom80(uint64_t w) { return (w & kLaneHighBits) != 0; }

// The same for any word: a byte from 0x80 up is in no range.
constexpr uint64_t LanesInRange(uint64_t w, uint8_t low, uint8_t high) {
  return AsciiLanesInRange(w & ~kLaneHighBits, low, high) & ~w;
}

constexpr uint64_t LanesEqual(uint64_t w, uint8_t c) { return LanesInRange(w, c, c); }

constexpr bool AllLanes(uint64_t lanes) { return lanes == kLaneHighBits; }

// The number of lanes from the top (the highest addresses) that are `c`.
inline int TopLanesEqual(uint64_t w, uint8_t c) { return std::countl_zero(w ^ (kLaneOnes * c)) / 8; }

}  // namespace dos
