/*
 * Makes a record file end on a record boundary before more is appended: a partial record is cut
 * off and reported, while a whole file is only moved to its end.
 */
#include "common/extending.h"

#include <string>

#include "common/diagnostics.h"

namespace qlx {

void StartBehindLastWholeRecord(dos::FileWriter& file) {
  if (file.EndsInsideRecord()) {
    CutBack(file, file.WholeRecords(), kEndedInsideRecord);
  } else {
    file.SeekEnd();
  }
}

void CutBack(dos::FileWriter& file, uint64_t records, std::string_view why) {
  // Read before the cut, since the note gives both sizes.
  const uint64_t before = file.Size();
  file.CutTo(records);
  ReportNote(file.Path() + " (" + file.LinuxPath() + ") " + std::string(why) + ": cut back from " +
             std::to_string(before) + " to " + std::to_string(file.Size()) + " bytes.");
}

}  // namespace qlx
