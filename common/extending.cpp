#include "common/extending.h"

#include <string>

#include "common/diagnostics.h"

namespace qlx {

uint64_t WholeRecords(const dos::File& file) { return file.Size() / file.RecordSize(); }

bool EndsInsideRecord(const dos::File& file) { return file.Size() % file.RecordSize() != 0; }

void StartBehindLastWholeRecord(dos::File& file) {
  if (EndsInsideRecord(file)) {
    CutBack(file, WholeRecords(file), kEndedInsideRecord);
  } else {
    file.SeekEnd();
  }
}

void CutBack(dos::File& file, uint64_t records, std::string_view why) {
  const uint64_t before = file.Size();
  file.SeekRecord(records);
  file.Truncate();
  ReportNote(file.Path() + " (" + file.LinuxPath() + ") " + std::string(why) + ": cut back from " +
                    std::to_string(before) + " to " + std::to_string(file.Size()) + " bytes.");
}

}  // namespace qlx
