#include "platform/console.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/error.h"
#include "platform/lanes.h"
#include "platform/number.h"
#include "platform/system.h"

namespace dos {
namespace {

// Code page 437 as the screen shows it; CR and LF stay line ends.
constexpr char32_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x000A, 0x2642, 0x2640,
    0x000D, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Each byte's UTF-8 form, made once from the table above: up to three
// bytes and their count, four bytes a slot so that one copy moves a slot.
struct Utf8Slot {
  char bytes[3];
  uint8_t length;
};

constexpr Utf8Slot Utf8Of(char32_t c) {
  if (c < 0x80) return {{static_cast<char>(c), 0, 0}, 1};
  if (c < 0x800) return {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
  return {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))},
          3};
}

struct Utf8Table {
  Utf8Slot slots[256];
  constexpr Utf8Table() : slots() {
    for (int b = 0; b < 256; ++b) slots[b] = Utf8Of(kCp437[b]);
  }
};
constexpr Utf8Table kUtf8;
static_assert(sizeof(Utf8Slot) == 4);

// The console's text waits in a buffer of fixed size; a byte takes at most
// three there, and a slot is copied whole (one byte beyond the sequence).
constexpr size_t kOutLimit = size_t{64} * 1024;
constexpr size_t kSlack = 4;
char out_buffer[kOutLimit + kSlack];
size_t out_used = 0;

// On a terminal the operator follows the run line by line; into a file or
// a pipe the text goes in whole buffers, as few writes as can be.
bool OnTerminal() {
  static const bool on_terminal = isatty(1) == 1;
  return on_terminal;
}


// Whether eight bytes are all printable ASCII (blank to tilde), which is
// the same in UTF-8.
bool AllPlainAscii(uint64_t w) { return AllLanes(LanesInRange(w, 0x20, 0x7E)); }

char* PutUtf8Bytes(char* out, const unsigned char* in, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Utf8Slot& slot = kUtf8.slots[in[i]];
    std::memcpy(out, slot.bytes, sizeof slot);
    out += slot.length;
  }
  return out;
}

// Transcodes into `out`, which has room for three bytes a byte and one
// more; returns the end of what was written. Console text is mostly plain
// ASCII: it goes over eight bytes at a time, and a text of eight or more
// that is plain throughout ends with the word of its last eight bytes
// (which overlaps the word before), not byte by byte. Inlined into the
// progress line, which a converter writes per record.
[[gnu::always_inline]] inline char* PutUtf8(char* out, std::string_view cp437) {
  const auto* in = reinterpret_cast<const unsigned char*>(cp437.data());
  size_t n = cp437.size();
  for (; n >= 8; in += 8, n -= 8) {
    uint64_t w = LoadLanes(in);
    if (AllPlainAscii(w)) {
      StoreLanes(out, w);
      out += 8;
    } else {
      out = PutUtf8Bytes(out, in, 8);
    }
  }
  if (n > 0 && cp437.size() >= 8) {
    uint64_t last = LoadLanes(in + n - 8);
    if (AllPlainAscii(last)) {
      StoreLanes(out + n - 8, last);
      return out + n;
    }
  }
  return PutUtf8Bytes(out, in, n);
}

void WriteAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a console that is gone takes no more text
    done += static_cast<size_t>(n);
  }
}

constexpr size_t kMaxTokenLength = 255;

// Console input, read through a buffer of our own (one chunk at a time, so
// that input passed over never piles up).
std::string in_buffer;
size_t in_pos = 0;
bool in_eof = false;

int PeekInput() {
  if (in_pos == in_buffer.size()) {
    if (in_eof) return -1;
    char chunk[4096];
    ssize_t n;
    do n = ::read(0, chunk, sizeof chunk);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      in_eof = true;
      return -1;
    }
    in_buffer.assign(chunk, static_cast<size_t>(n));
    in_pos = 0;
  }
  return static_cast<unsigned char>(in_buffer[in_pos]);
}

}  // namespace

bool TerminalTakesControlCodes() {
  static const bool takes = [] {
    const std::string term = GetEnv("TERM");
    return OnTerminal() && !term.empty() && term != "dumb";
  }();
  return takes;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out(cp437.size() * 3 + kSlack, '\0');
  out.resize(static_cast<size_t>(PutUtf8(out.data(), cp437) - out.data()));
  return out;
}

void ConsoleWrite(std::string_view cp437) {
  // In pieces that fit the buffer whatever they hold.
  constexpr size_t kPiece = kOutLimit / 3;
  while (!cp437.empty()) {
    std::string_view piece = cp437.substr(0, kPiece);
    if (out_used + piece.size() * 3 > kOutLimit) ConsoleFlush();
    out_used = static_cast<size_t>(PutUtf8(out_buffer + out_used, piece) - out_buffer);
    cp437.remove_prefix(piece.size());
  }
}

void ConsoleWriteLine(std::string_view cp437) {
  ConsoleWrite(cp437);
  if (out_used == kOutLimit) ConsoleFlush();
  out_buffer[out_used++] = '\n';
  if (OnTerminal()) ConsoleFlush();
}

// A prefix of up to kPrefixCopy bytes is copied with one move of that
// size, whatever its length: the buffer keeps room for it.
constexpr size_t kPrefixCopy = 32;

ConsoleLines::ConsoleLines(std::string_view cp437_prefix)
    : cp437_prefix_(cp437_prefix),
      prefix_(Cp437ToUtf8(cp437_prefix)),
      prefix_length_(prefix_.size()),
      flush_each_line_(OnTerminal()) {
  if (prefix_.size() < kPrefixCopy) prefix_.resize(kPrefixCopy, '\0');
}

// Both inlined into the lines, which a converter writes per record.
[[gnu::always_inline]] inline char* ConsoleLines::LineRoom(size_t most) {
  if (most > kOutLimit) return nullptr;
  if (out_used + most > kOutLimit) ConsoleFlush();
  char* out = out_buffer + out_used;
  if (prefix_.size() == kPrefixCopy) std::memcpy(out, prefix_.data(), kPrefixCopy);
  else std::memcpy(out, prefix_.data(), prefix_length_);
  return out + prefix_length_;
}

[[gnu::always_inline]] inline void ConsoleLines::EndLine(char* end) {
  *end++ = '\n';
  out_used = static_cast<size_t>(end - out_buffer);
  if (flush_each_line_) ConsoleFlush();
}

void ConsoleLines::Write(std::string_view cp437) {
  // What the line can take at most in the buffer (three bytes a
  // character and the slot copied whole).
  char* out = LineRoom(prefix_.size() + cp437.size() * 3 + 1);
  if (out == nullptr) {
    ConsoleWrite(cp437_prefix_);
    ConsoleWriteLine(cp437);
    return;
  }
  EndLine(PutUtf8(out, cp437));
}

void ConsoleLines::WritePlain(std::span<const unsigned char, kPlainField> field, size_t length) {
  const size_t kept = length < kPlainField ? length : kPlainField;
  char* out = LineRoom(prefix_.size() + kPlainField + 1);
  if (out == nullptr) return Write(std::string_view(reinterpret_cast<const char*>(field.data()), kept));
  std::memcpy(out, field.data(), kPlainField);
  EndLine(out + kept);
}

void ConsoleFlush() {
  WriteAll(1, out_buffer, out_used);
  out_used = 0;
}

void ClearScreen() {
  // Control codes for the terminal itself, not text to transcode.
  static constexpr std::string_view kClear = "\x1b[2J\x1b[H";
  if (!TerminalTakesControlCodes()) return;
  if (out_used + kClear.size() > kOutLimit) ConsoleFlush();
  std::memcpy(out_buffer + out_used, kClear.data(), kClear.size());
  out_used += kClear.size();
}

bool ConsoleReadNumber(int32_t& value) {
  ConsoleFlush();
  int c;
  while ((c = PeekInput()) == ' ' || c == '\r' || c == '\n') ++in_pos;
  if (c < 0 || c == 0x1A) return false;
  // A token longer than any line DOS reads is no number, and an endless
  // stream without blanks must not fill the memory.
  std::string token;
  while ((c = PeekInput()) >= 0 && c != ' ' && c != '\r' && c != '\n') {
    if (token.size() == kMaxTokenLength) RunTimeErrorAt(kInvalidNumber, "read", "console input");
    token.push_back(static_cast<char>(c));
    ++in_pos;
  }
  while ((c = PeekInput()) >= 0 && c != '\n') ++in_pos;
  if (c == '\n') ++in_pos;
  std::optional<int32_t> number = ParseNumber(token);
  if (!number) RunTimeErrorAt(kInvalidNumber, "read", "console input");
  value = *number;
  return true;
}

}  // namespace dos
