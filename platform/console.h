// The text console. Texts are code page 437 and reach stdout as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace dos {

// Console text is buffered; on a terminal each line end sends it on, into
// a file or a pipe a full buffer or the end of the run does.
void ConsoleWrite(std::string_view cp437);
void ConsoleWriteLine(std::string_view cp437 = {});
void ConsoleFlush();

// Console lines that all start with the same text, a progress line per
// record ("User... <name>"): the prefix is transcoded once, and each line
// is the prefix's bytes, the text and the line end, made in the buffer in
// one go. The same bytes as ConsoleWrite(prefix) and ConsoleWriteLine(text).
class ConsoleLines {
 public:
  explicit ConsoleLines(std::string_view cp437_prefix);
  void Write(std::string_view cp437);
  // The same for a text that the caller knows to be printable ASCII (blank
  // to tilde, its own UTF-8), which is copied without a look at its bytes:
  // the first `length` (at most kPlainField) of the kPlainField characters
  // of a record's field, all of which are read (one copy of fixed size).
  static constexpr size_t kPlainField = 32;
  void WritePlain(std::span<const unsigned char, kPlainField> field, size_t length);

 private:
  // The line's room in the buffer behind the prefix, flushed first where
  // it lacks it; null for a line longer than the buffer.
  char* LineRoom(size_t most);
  void EndLine(char* end);

  std::string cp437_prefix_;
  std::string prefix_;  // UTF-8, kept with room for a copy of fixed size
  size_t prefix_length_;
  bool flush_each_line_;  // on a terminal
};

// Whether stdout is a terminal that acts on control codes: its TERM is set
// and not "dumb" (an editor's shell window, a serial line would show them).
bool TerminalTakesControlCodes();

// Clears the screen when stdout is a terminal whose TERM is set and not
// "dumb"; otherwise does nothing.
void ClearScreen();

// Reads a whole number typed at a prompt: blanks and empty lines before it
// are passed over, the number ends at a blank or the line end, the rest of
// the line is discarded. False at the end of input with no number typed;
// text that is no number (a token longer than 255 characters included) ends
// the run with error 106.
bool ConsoleReadNumber(int32_t& value);

// The UTF-8 form of a code page 437 text (the console's transcoding).
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace dos
