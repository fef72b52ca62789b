// MESSAGES.RA records of arbitrary bytes into Quilex message areas, one
// after another through the same buffer as JASPRIM's loop.
#include "fuzz/fuzz_support.h"
#include "messages/remote_access.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qlx::MessageAreaRecord area = qlx::StartingArea();
  fuzz::ForEachRecord<qlx::RaMessageAreaRecord>(data, size, [&](const qlx::RaMessageAreaRecord& ra) {
    qlx::ConvertArea(ra, area);
    FUZZ_CHECK(fuzz::Sound(area.AreaName, 30) && fuzz::Sound(area.OriginLine, 50));
    FUZZ_CHECK(area.AreaType <= 2 && area.MessageKinds <= 2);
  });
  qlx::SetEmptyArea(area);
  return 0;
}
