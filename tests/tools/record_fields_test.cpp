// The tools' field lists (tools/records/fields.h) against the record
// layouts they state a second time: each list covers every byte of its
// struct exactly once, field after field in the struct's order, so that
// qlxdump and qlxcheck show and judge the bytes the converters read and
// write, and none twice.
//
// A byte belongs to the field whose shown value changes when only that
// byte changes. The record starts as 0xFF bytes, which makes every counted
// text's length announce all its characters; each byte in turn becomes 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tools/records/fields.h"
#include "tools/records/kinds.h"

namespace {

// Every field a visit shows, by name, with its value as bytes.
class Shown {
 public:
  void Text(const char* name, std::string_view cp437) { Add(name, std::string(cp437)); }
  void Password(const char* name, std::string_view cp437) { Add(name, std::string(cp437)); }
  void Char(const char* name, char c) { Add(name, std::string(1, c)); }
  void Number(const char* name, int64_t value) { Add(name, std::to_string(value)); }
  void CheckValue(const char* name, uint32_t value) { Add(name, std::to_string(value)); }
  void Flags(const char* name, const unsigned char* bytes, size_t n) { Add(name, Raw(bytes, n)); }
  void PackedDate(const char* name, uint16_t word) { Add(name, std::to_string(word)); }
  void DateTime(const char* name, uint32_t dword) { Add(name, std::to_string(dword)); }
  void Reserved(const char* name, const unsigned char* bytes, size_t n, std::optional<int64_t>) {
    Add(name, Raw(bytes, n));
  }

  std::vector<std::string> names, values;

 private:
  static std::string Raw(const unsigned char* bytes, size_t n) {
    return std::string(reinterpret_cast<const char*>(bytes), n);
  }
  void Add(const char* name, std::string value) {
    names.emplace_back(name);
    values.push_back(std::move(value));
  }
};

template <class Record>
Shown Visit(const unsigned char* bytes) {
  const Record record = qlx::FromBytes<Record>(bytes);
  Shown shown;
  qlx::records::VisitFields(record, shown);
  return shown;
}

template <class Record>
void CheckCoverage(const char* title) {
  SCOPED_TRACE(title);
  std::vector<unsigned char> bytes(sizeof(Record), 0xFF);
  const Shown base = Visit<Record>(bytes.data());
  const size_t fields = base.names.size();
  EXPECT_EQ(std::set<std::string>(base.names.begin(), base.names.end()).size(), fields) << "a name twice";

  std::vector<size_t> owner(sizeof(Record), fields);  // fields: no field, or several
  for (size_t at = 0; at < sizeof(Record); ++at) {
    bytes[at] = 0;
    const Shown changed = Visit<Record>(bytes.data());
    bytes[at] = 0xFF;
    std::vector<std::string> seen_by;
    for (size_t f = 0; f < fields; ++f) {
      if (changed.values[f] != base.values[f]) {
        seen_by.push_back(base.names[f]);
        owner[at] = f;
      }
    }
    if (seen_by.size() != 1) {
      ADD_FAILURE() << "byte " << at << " of " << sizeof(Record) << " is shown by "
                    << (seen_by.empty() ? "no field" : testing::PrintToString(seen_by));
      owner[at] = fields;
    }
  }

  std::vector<size_t> first(fields, sizeof(Record));
  for (size_t at = 0; at < sizeof(Record); ++at) {
    if (owner[at] == fields) continue;
    first[owner[at]] = std::min(first[owner[at]], at);
    if (at > 0 && owner[at - 1] != fields && owner[at - 1] > owner[at]) {
      ADD_FAILURE() << base.names[owner[at]] << " (byte " << at << ") is listed before "
                    << base.names[owner[at - 1]] << ", which lies in front of it";
    }
  }
  for (size_t f = 0; f < fields; ++f) {
    EXPECT_LT(first[f], sizeof(Record)) << base.names[f] << " shows no byte of the record";
  }
}

struct Layout {
  const char* title;  // as the kinds name it
  void (*check)(const char* title);
};

const Layout kLayouts[] = {
    {"UserRecord", CheckCoverage<qlx::UserRecord>},
    {"UserExtRecord", CheckCoverage<qlx::UserExtRecord>},
    {"FilePathRecord", CheckCoverage<qlx::FilePathRecord>},
    {"FileAreaRecord", CheckCoverage<qlx::FileAreaRecord>},
    {"FileListRecord", CheckCoverage<qlx::FileListRecord>},
    {"MessageHeaderRecord", CheckCoverage<qlx::MessageHeaderRecord>},
    {"MessageAreaRecord", CheckCoverage<qlx::MessageAreaRecord>},
    {"MenuRecord", CheckCoverage<qlx::MenuRecord>},
    {"RbbsUserRecord", CheckCoverage<qlx::RbbsUserRecord>},
    {"SpitfireUserRecord", CheckCoverage<qlx::SpitfireUserRecord>},
    {"RaFileAreaRecord", CheckCoverage<qlx::RaFileAreaRecord>},
    {"HudsonHeaderRecord", CheckCoverage<qlx::HudsonHeaderRecord>},
    {"RaMessageAreaRecord", CheckCoverage<qlx::RaMessageAreaRecord>},
    {"StandardMenuRecord", CheckCoverage<qlx::StandardMenuRecord>},
};

TEST(RecordFields, EachListCoversItsStructByteForByteInOrder) {
  for (const Layout& layout : kLayouts) layout.check(layout.title);
}

// Every kind of file read record by record has its layout checked above.
// CONFIG.QLX is the exception: the tools show only the fields the
// converters read of it, by their offsets in common/config.h.
TEST(RecordFields, EveryRecordKindIsChecked) {
  std::set<std::string> checked;
  for (const Layout& layout : kLayouts) checked.insert(layout.title);
  for (const qlx::records::KindInfo& kind : qlx::records::AllKinds()) {
    const std::string title = kind.title;
    if (!title.ends_with("Record") || title == "ConfigRecord") continue;
    EXPECT_TRUE(checked.contains(title)) << title << " (--type " << kind.type << ") is not checked here";
  }
}

}  // namespace
