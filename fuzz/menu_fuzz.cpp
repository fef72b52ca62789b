// Standard menu records of arbitrary bytes into Quilex menu records: the
// first as the header, the others as items, through one buffer as
// WENTIKO's loop.
#include "common/record.h"
#include "fuzz/fuzz_support.h"
#include "menus/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qlx::MenuRecord quilex = qlx::ZeroRecord<qlx::MenuRecord>();
  qlx::MenuRecordKind kind = qlx::MenuRecordKind::kHeader;
  fuzz::ForEachRecord<qlx::StandardMenuRecord>(data, size, [&](const qlx::StandardMenuRecord& standard) {
    qlx::ConvertMenuRecord(standard, kind, quilex);
    FUZZ_CHECK(fuzz::Sound(quilex.DisplayText, 90) && fuzz::Sound(quilex.ItemData, 90));
    FUZZ_CHECK(quilex.DisplayText.view() ==
               qlx::QuilexDisplayText(standard.DisplayText.view()).substr(0, 90));
    FUZZ_CHECK(quilex.Foreground <= 15 && quilex.Background <= 7);
    const char key = quilex.HotKey;
    FUZZ_CHECK(!(key >= 'a' && key <= 'z'));
    if (kind == qlx::MenuRecordKind::kHeader) FUZZ_CHECK(quilex.ItemData.str() == qlx::kSignatureText);
    kind = qlx::MenuRecordKind::kItem;
  });
  return 0;
}
