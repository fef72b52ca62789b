// A FILES.BBS list of arbitrary bytes imported into an area's file list in
// a scratch file base, with a few files, a hidden file and a directory to
// find. The first byte picks the description column and whether missing
// files keep a record.
#include <filesystem>
#include <string>

#include "common/record.h"
#include "common/startup.h"
#include "filelists/file_list.h"
#include "fuzz/fuzz_support.h"

namespace {

struct FileBase {
  std::string files;  // the listed files' directory, ending in a backslash
  std::string list;   // the area's file list as the file system names it
  std::string text;   // the FILES.BBS

  FileBase() {
    const std::string root = fuzz::ScratchDir();
    std::filesystem::create_directories(root + "/BASE/AREA1");
    std::filesystem::create_directories(root + "/DL/SUB");
    for (const char* name : {"UTIL.ZIP", "readme.txt", ".hidden", "A"}) {
      const uint8_t byte = 'x';
      fuzz::WriteFile(root + "/DL/" + name, &byte, 1);
    }
    const std::string base = root + "/BASE\\";
    fuzz::SetConfigDirectory(qlx::SystemConfig.data(), fuzz::kFileBasePathField, base);
    files = root + "/DL\\";
    list = root + "/BASE/AREA1/FILE001.BBS";
    text = root + "/FILES.BBS";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FileBase base;
  if (size < 1) return 0;
  const bool keep_missing = data[0] & 1;
  const uint8_t description_start = static_cast<uint8_t>(data[0] >> 1);  // 0 to 127
  fuzz::WriteFile(base.text, data + 1, size - 1);

  FUZZ_CHECK(qlx::ImportTextFileList(base.text, base.files, 1, description_start, keep_missing) == 0);

  const std::string list = fuzz::ReadFile(base.list);
  FUZZ_CHECK(list.size() % qlx::kFileListRecordSize == 0);
  for (size_t at = 0; at < list.size(); at += qlx::kFileListRecordSize) {
    auto record =
        qlx::FromBytes<qlx::FileListRecord>(reinterpret_cast<const unsigned char*>(list.data() + at));
    FUZZ_CHECK(fuzz::Sound(record.FileName, 12) && fuzz::Sound(record.Description, 50));
    // A name ends at its first blank: none is written with one.
    FUZZ_CHECK(record.FileName.length > 0 && record.FileName.str().find(' ') == std::string::npos);
    FUZZ_CHECK(record.Uploader.str() == qlx::kFileListUploader);
    FUZZ_CHECK(keep_missing || record.FileSize == 1);
  }
  return 0;
}
