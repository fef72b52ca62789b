// FILES.RA records of arbitrary bytes into their FILEPATH.QLX and FILES.QLX
// records. The directory is looked up on disk, read only.
#include "common/record.h"
#include "filebases/file_areas.h"
#include "filebases/remote_access.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qlx::FilePathRecord path = qlx::EmptyPathRecord(1);
  qlx::FileAreaRecord area = qlx::EmptyAreaRecord(1);
  uint16_t n = 1;
  fuzz::ForEachRecord<qlx::RaFileAreaRecord>(data, size, [&](const qlx::RaFileAreaRecord& ra) {
    qlx::FillPathFromRa(ra, n, path);
    qlx::FillAreaFromRa(ra, n, area);
    FUZZ_CHECK(fuzz::Sound(path.DirectoryPath, 60));
    const std::string directory = path.DirectoryPath.str();
    FUZZ_CHECK(directory.empty() || directory.back() == '\\');
    FUZZ_CHECK(fuzz::Sound(area.AreaName, 30));
    FUZZ_CHECK(area.AreaNumber == n && area.PathNumber == n && path.PathArea == n);
    ++n;
  });
  return 0;
}
