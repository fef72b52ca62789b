// LIDX.DEF lines of arbitrary bytes, read as HURMOLD reads them, into the
// directories of FILEPATH.QLX.
#include <string>

#include "filebases/file_areas.h"
#include "filebases/rbbs_sources.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  line = line.substr(0, qlx::kLidxLineLength);
  const std::string directory = qlx::LidxDirectory(line);
  FUZZ_CHECK(directory.size() <= qlx::kDirectoryPathLength);
  for (char c : directory) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
  qlx::FilePathRecord path = qlx::EmptyPathRecord(1);
  path.DirectoryPath.set_zero_filled(directory);
  FUZZ_CHECK(path.DirectoryPath.str() == directory);
  return 0;
}
