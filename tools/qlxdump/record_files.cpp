/*
 * Shows the files whose records can each be read without another file, and the one file of which
 * only the size is told. The kind picks a record type, and one template then walks the file and
 * hands each record's fields to the dump. Problems go to the same dump, whose outcome is what the
 * caller gets back.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/qlxdump/dumpers.h"
#include "tools/qlxdump/output.h"
#include "tools/records/fields.h"
#include "tools/records/summary.h"

namespace qlxdump {

using qlx::records::Kind;

namespace {

template <class Record>
Outcome DumpRecords(FileDump& dump) {
  // ForEachRecord does the reading and gives the outcome; the lambda only turns one record and its
  // index into an item.
  return ForEachRecord<Record>(dump, [&](const Record& r, uint64_t i) {
    // When the dump is not writing, the records are still walked but no item is made of them.
    if (!dump.writing()) return;
    dump.Item(i, [&](FieldList& fields) { qlx::records::VisitFields(r, fields); });
    dump.EndItem();
  });
}

}  // namespace

Outcome DumpRecordFile(FileDump& dump) {
  // The type named here fixes both the record size and the fields shown, so a new kind needs a
  // case here and a VisitFields that takes its record.
  switch (dump.kind()) {
    case Kind::kUsers:
      return DumpRecords<qlx::UserRecord>(dump);
    case Kind::kUsersExt:
      return DumpRecords<qlx::UserExtRecord>(dump);
    case Kind::kFilePaths:
      return DumpRecords<qlx::FilePathRecord>(dump);
    case Kind::kFileAreas:
      return DumpRecords<qlx::FileAreaRecord>(dump);
    case Kind::kFileList:
      return DumpRecords<qlx::FileListRecord>(dump);
    case Kind::kMessageAreas:
      return DumpRecords<qlx::MessageAreaRecord>(dump);
    case Kind::kMenu:
      return DumpRecords<qlx::MenuRecord>(dump);
    case Kind::kRbbsUsers:
      return DumpRecords<qlx::RbbsUserRecord>(dump);
    case Kind::kSpitfireUsers:
      return DumpRecords<qlx::SpitfireUserRecord>(dump);
    case Kind::kRaFileAreas:
      return DumpRecords<qlx::RaFileAreaRecord>(dump);
    case Kind::kRaMessageAreas:
      return DumpRecords<qlx::RaMessageAreaRecord>(dump);
    case Kind::kStandardMenu:
      return DumpRecords<qlx::StandardMenuRecord>(dump);
    default:
      dump.Problem("not a file of records that stand alone");
      return dump.outcome();
  }
}

Outcome DumpLastComb(FileDump& dump) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(dump.path(), ec);
  // Without a size there is nothing to head the file with, so the problem is told before Begin and
  // no End is due.
  if (ec) {
    dump.Problem(ec.message());
    return dump.outcome();
  }
  // The column list is empty because no items follow: the heading holds all there is, such as "0
  // bytes (empty, as the converters leave it)".
  dump.Begin("record",
             std::to_string(size) + " bytes" + (size == 0 ? " (empty, as the converters leave it)" : ""), {});
  dump.Note(std::to_string(size) + " bytes");
  dump.End();
  return dump.outcome();
}

}  // namespace qlxdump
