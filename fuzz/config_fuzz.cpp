// The configuration accessors over any 6144 bytes of CONFIG.QLX: each
// field read where the record puts it, a counted text never longer than
// its field, whatever its length byte says. The offsets are written out
// here again on purpose: they are what is checked.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/config.h"
#include "common/startup.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string Counted(const unsigned char* record, size_t offset, size_t capacity) {
  size_t n = std::min<size_t>(record[offset], capacity);
  return std::string(reinterpret_cast<const char*>(record + offset + 1), n);
}

uint16_t Word(const unsigned char* record, size_t offset) {
  return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto& record = qlx::SystemConfig;
  record.fill(0);
  std::memcpy(record.data(), data, std::min(size, record.size()));
  const unsigned char* b = record.data();

  FUZZ_CHECK(qlx::VersionText() == Counted(b, 0, 207));
  FUZZ_CHECK(qlx::MenuPath() == Counted(b, 208, 60));
  FUZZ_CHECK(qlx::MessagePath() == Counted(b, 452, 60));
  FUZZ_CHECK(qlx::FileBasePath() == Counted(b, 513, 60));
  FUZZ_CHECK(qlx::UserBasePath() == Counted(b, 757, 60));
  FUZZ_CHECK(qlx::SnowCheck() == (b[1632] != 0));
  const std::array<unsigned char, 4> flags = qlx::DefaultUserFlags();
  FUZZ_CHECK(std::equal(flags.begin(), flags.end(), b + 2824));
  FUZZ_CHECK(qlx::DefaultExt30() == Word(b, 2856));
  FUZZ_CHECK(qlx::DefaultExt60() == Word(b, 4001));
  const std::array<unsigned char, 5> ext105 = qlx::DefaultExt105();
  FUZZ_CHECK(std::equal(ext105.begin(), ext105.end(), b + 4292));
  return 0;
}
