// The text-line reader over a file of arbitrary bytes, with small buffers
// so that line ends fall across refills, against a plain model: a line
// ends at CR, CR LF or a lone LF, 0x1A ends the file, and characters
// beyond the line's maximum are passed over.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/file.h"

namespace {

std::vector<std::string> Model(std::string_view s, size_t max) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < s.size() && s[i] != '\x1A') {
    std::string line;
    while (i < s.size() && s[i] != '\x1A' && s[i] != '\r' && s[i] != '\n') {
      if (line.size() < max) line.push_back(s[i]);
      ++i;
    }
    if (i < s.size() && s[i] == '\r') {
      ++i;
      if (i < s.size() && s[i] == '\n') ++i;
    } else if (i < s.size() && s[i] == '\n') {
      ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t buffer_size = 1 + data[0] % 16;
  const size_t max = data[1];  // 0 to 255
  data += 2;
  size -= 2;
  const std::string path = fuzz::ScratchDir() + "/TEXT.TXT";
  fuzz::WriteFile(path, data, size);

  dos::TextFile text(buffer_size);
  FUZZ_CHECK(text.TryOpen(path) == 0);
  std::vector<std::string> lines;
  while (!text.AtEnd()) {
    lines.push_back(text.ReadLine(max));
    FUZZ_CHECK(lines.size() <= size);  // every line takes at least one byte
  }
  FUZZ_CHECK(text.ReadLine(max).empty());
  text.Close();
  FUZZ_CHECK(lines == Model(std::string_view(reinterpret_cast<const char*>(data), size), max));
  return 0;
}
