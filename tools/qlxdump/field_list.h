// A record (or a line of a text source) as the list of its named fields,
// in layout order: what the dumpers describe once and each output form
// writes in its own way. Texts are views into the record described, which
// must outlive the list's use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/record.h"
#include "tools/records/fields.h"
#include "tools/records/installation.h"

namespace qlxdump {

enum class FieldType {
  kText,        // code page 437
  kChar,        // one code page 437 character, in `number`
  kNumber,      // `number`
  kCheckValue,  // a 32-bit check value, in `number`
  kFlags,       // `bytes` as they are
  kPackedDate,  // the word in `number`
  kDateTime,    // the DOS date-time in `number`
  kReserved,    // `bytes` the converters write as zeros; `number` too when `numeric`
  kDirectory,   // `directory`
};

struct Field {
  const char* name;
  FieldType type;
  std::string_view text;
  int64_t number = 0;
  bool numeric = false;
  const unsigned char* bytes = nullptr;
  size_t size = 0;
  const qlx::records::DirectoryState* directory = nullptr;
};

// The visitor of tools/records/fields.h, gathering the fields. A password
// is kept only when `show_passwords`; otherwise one that holds anything
// but blanks reads kMaskedPassword.
class FieldList {
 public:
  static constexpr std::string_view kMaskedPassword = "********";

  explicit FieldList(bool show_passwords = true) : show_passwords_(show_passwords) {}
  void Clear() { fields_.clear(); }
  std::span<const Field> fields() const { return fields_; }

  void Text(const char* name, std::string_view cp437) { fields_.push_back({name, FieldType::kText, cp437}); }
  void Password(const char* name, std::string_view cp437);
  void Char(const char* name, char c) {
    fields_.push_back({name, FieldType::kChar, {}, static_cast<unsigned char>(c)});
  }
  void Number(const char* name, int64_t v) { fields_.push_back({name, FieldType::kNumber, {}, v}); }
  void CheckValue(const char* name, uint32_t v) { fields_.push_back({name, FieldType::kCheckValue, {}, v}); }
  void Flags(const char* name, const unsigned char* p, size_t n) {
    fields_.push_back({name, FieldType::kFlags, {}, 0, false, p, n});
  }
  void PackedDate(const char* name, uint16_t v) { fields_.push_back({name, FieldType::kPackedDate, {}, v}); }
  void DateTime(const char* name, uint32_t v) { fields_.push_back({name, FieldType::kDateTime, {}, v}); }
  void Reserved(const char* name, const unsigned char* p, size_t n, std::optional<int64_t> numeric) {
    fields_.push_back({name, FieldType::kReserved, {}, numeric.value_or(0), numeric.has_value(), p, n});
  }
  void Directory(const char* name, const qlx::records::DirectoryState& d) {
    fields_.push_back({name, FieldType::kDirectory, {}, 0, false, nullptr, 0, &d});
  }

 private:
  bool show_passwords_;
  std::vector<Field> fields_;
};

// The names of a record layout's fields, for a form that lines them up.
template <class Record>
std::span<const char* const> ColumnsOf() {
  static const std::vector<const char*> names = [] {
    const Record zero = qlx::ZeroRecord<Record>();
    FieldList list;
    qlx::records::VisitFields(zero, list);
    std::vector<const char*> v;
    for (const Field& f : list.fields()) v.push_back(f.name);
    return v;
  }();
  return names;
}

}  // namespace qlxdump
