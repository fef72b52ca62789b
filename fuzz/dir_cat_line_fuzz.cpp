// DIR.CAT lines of arbitrary bytes cut into an area number and a name, as
// HURMOLD takes them into FILES.QLX.
#include <optional>
#include <string>

#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "fuzz/fuzz_support.h"
#include "platform/number.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, qlx::kDirCatLineLength);
  const qlx::DirCatEntry entry = qlx::CutDirCatLine(line);
  FUZZ_CHECK(entry.number_text.size() <= line.size() && entry.name.size() <= line.size());
  FUZZ_CHECK(entry.number_text.find('"') == std::string::npos);
  FUZZ_CHECK(entry.name.find('"') == std::string::npos);
  std::optional<int32_t> number = dos::ParseNumber(entry.number_text);
  if (!number || *number < 1 || *number > qlx::kFileAreaCount) return 0;
  qlx::FileAreaRecord area = qlx::EmptyAreaRecord(static_cast<uint16_t>(*number));
  area.AreaName.set_zero_filled(entry.name);
  FUZZ_CHECK(fuzz::Sound(area.AreaName, 30));
  return 0;
}
