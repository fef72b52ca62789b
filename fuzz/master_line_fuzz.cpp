// Master directory lines of arbitrary bytes into the file list record and
// the file list that GRINTAL would append it to.
#include <string>

#include "filebases/rbbs_sources.h"
#include "filelists/file_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const qlx::MasterDirectoryLine line = qlx::SplitMasterDirectoryLine(text);
  FUZZ_CHECK(line.name.size() <= 12 && line.size.size() <= 9 && line.date.size() <= 10 &&
             line.description.size() <= 45 && line.category.size() <= 3);
  if (qlx::IsBookkeepingLine(line)) return 0;
  qlx::FileListRecord record = qlx::NewFileListRecord();
  qlx::FillFileListRecord(line, record);
  FUZZ_CHECK(fuzz::Sound(record.FileName, 12) && fuzz::Sound(record.Description, 43));
  FUZZ_CHECK(record.Uploader.str() == qlx::kFileListUploader);
  const uint16_t date = record.FileDate;
  FUZZ_CHECK(date == 0xFFFF || (((date >> 5) & 0x0F) < 12 && (date & 0x1F) < 31));
  const qlx::CategoryTarget target = qlx::TargetFileList(line.category);
  FUZZ_CHECK(!target.path.empty());
  return 0;
}
