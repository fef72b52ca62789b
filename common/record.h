// Field types of the fixed record layouts. Every type has alignment 1 and
// holds its bytes little-endian, so a struct of them is its on-disk table:
// static_assert its size and copy bytes in and out with memcpy.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qlx {

template <class T, size_t N>
struct LittleEndian {
  unsigned char bytes[N];

  // On a little-endian machine the bytes are the value as it holds it: one
  // load or store instead of a byte at a time.
  constexpr operator T() const {
    if constexpr (std::endian::native == std::endian::little && sizeof(T) == N)
      return std::bit_cast<T>(bytes);
    std::make_unsigned_t<T> v = 0;
    for (size_t i = N; i-- > 0;) v = static_cast<std::make_unsigned_t<T>>((v << 8) | bytes[i]);
    return static_cast<T>(v);
  }
  constexpr LittleEndian& operator=(T value) {
    if constexpr (std::endian::native == std::endian::little && sizeof(T) == N) {
      *this = std::bit_cast<LittleEndian>(value);
      return *this;
    }
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < N; ++i) {
      bytes[i] = static_cast<unsigned char>(v & 0xFF);
      v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
    return *this;
  }
};

using Byte = uint8_t;
using Char = char;
using Word = LittleEndian<uint16_t, 2>;    // unsigned 16 bits
using Integer = LittleEndian<int16_t, 2>;  // signed 16 bits
using LongInt = LittleEndian<int32_t, 4>;  // signed 32 bits
using DWord = LittleEndian<uint32_t, 4>;   // unsigned 32 bits (DOS date-time)
template <size_t N>
using Bytes = std::array<unsigned char, N>;

// The masks of the words of a text copied word by word: 64 bytes 0xFF,
// then 64 bytes 0.
inline constexpr auto kKeepMasks = [] {
  std::array<unsigned char, 128> row{};
  for (size_t i = 0; i < row.size() / 2; ++i) row[i] = 0xFF;
  return row;
}();

// A counted text of at most N characters: a length byte, then N bytes.
template <size_t N>
struct Text {
  static_assert(N >= 1 && N <= 255);
  unsigned char length;
  unsigned char chars[N];

  // The characters the length announces; a length above N (damaged data)
  // counts as N.
  std::string str() const { return std::string(view()); }
  std::string_view view() const {
    return std::string_view(reinterpret_cast<const char*>(chars), length <= N ? length : N);
  }
  // Keeps the first N characters; the bytes behind stay as they were.
  void set(std::string_view s) {
    size_t n = s.size() <= N ? s.size() : N;
    length = static_cast<unsigned char>(n);
    if (n > 0) std::memcpy(chars, s.data(), n);  // an empty view may have no data
  }
  // As set(), and every byte behind the length becomes 0.
  void set_zero_filled(std::string_view s) {
    std::memset(chars, 0, N);
    set(s);
  }
  size_t size() const { return length <= N ? length : N; }

  // As set_zero_filled() with the first `count` bytes of `from`, eight
  // bytes a step: every character is written, the words masked where the
  // text ends and zeros behind, without a call or a branch. For the fields
  // that a converter fills in every record; the field read is whole
  // whatever the count, so it must be at least a word.
  template <size_t kFrom>
  [[gnu::always_inline]] void set_zero_filled(std::span<const unsigned char, kFrom> from, size_t count) {
    constexpr size_t kWords = std::min(kFrom, N);  // the characters a text can reach
    static_assert(kWords >= 8 && kWords <= kKeepMasks.size() / 2);
    const size_t n = count < kWords ? count : kWords;
    length = static_cast<unsigned char>(n);
    // Byte i of the mask row from here is 0xFF for i below n, 0 from n on.
    const unsigned char* keep = kKeepMasks.data() + kKeepMasks.size() / 2 - n;
    auto put_word = [&](size_t at) {
      uint64_t w, mask;
      std::memcpy(&w, from.data() + at, sizeof w);
      std::memcpy(&mask, keep + at, sizeof mask);
      w &= mask;
      std::memcpy(chars + at, &w, sizeof w);
    };
    [&]<size_t... kWord>(std::index_sequence<kWord...>) { (put_word(8 * kWord), ...); }
    (std::make_index_sequence<kWords / 8>{});
    if constexpr (kWords % 8 != 0) put_word(kWords - 8);  // overlaps the word before
    if constexpr (kWords < N) std::memset(chars + kWords, 0, N - kWords);
  }
};

// The characters of a fixed-width character field (not a counted text).
template <size_t N>
std::string_view CharsOf(const Bytes<N>& field, size_t count = N) {
  return std::string_view(reinterpret_cast<const char*>(field.data()), count < N ? count : N);
}

// Copies a record out of raw bytes and back.
template <class Record>
Record FromBytes(const void* bytes) {
  static_assert(alignof(Record) == 1);
  Record r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}
template <class Record>
void ToBytes(const Record& r, void* bytes) {
  static_assert(alignof(Record) == 1);
  std::memcpy(bytes, &r, sizeof r);
}
// A record of all zero bytes.
template <class Record>
Record ZeroRecord() {
  static_assert(alignof(Record) == 1);
  Record r;
  std::memset(&r, 0, sizeof r);
  return r;
}

}  // namespace qlx
