// The menus of MenuPath: whole records, and the signature in the header
// record.
#include "common/config.h"
#include "menus/menu.h"
#include "platform/dir.h"
#include "tools/qlxcheck/checks.h"

namespace qlxcheck {

namespace {

// Reads only the first record, which must carry the signature; later ones are covered just by the
// torn-tail test in OpenRecords. A file without one whole record ends in kNoMenuHeader, besides
// any torn record already reported for it.
void CheckMenu(const std::string& file, Findings& findings) {
  qlx::records::RecordStream in(sizeof(qlx::MenuRecord));
  if (!OpenRecords(in, file, findings)) return;
  qlx::MenuRecord header;
  if (!in.Next(header)) {
    findings.Add(kind::kNoMenuHeader, file, std::nullopt);
    return;
  }
  if (header.ItemData.view() != qlx::kSignatureText)
    findings.Add(kind::kMenuSignature, file, 0, {{"ItemData", Cp437(header.ItemData.view())}});
}

}  // namespace

void CheckMenus(const Installation& installation, Findings& findings) {
  dos::DirSearch search;
  const std::string base = qlx::MenuPath(installation.config);
  // First and Next give 0 for a match, so a directory without menus yields no finding.
  for (int e = search.First(base + "*.MNU", dos::kReadOnly | dos::kHidden | dos::kArchive); e == 0;
       e = search.Next())
    CheckMenu(Shown(base + search.Found().name), findings);
}

}  // namespace qlxcheck
