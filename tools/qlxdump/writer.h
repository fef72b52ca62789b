// An output form: text blocks for a reader, or JSON Lines for a program.
// The dumpers hand each file over as a heading, its items (records or
// lines) as lists of named fields, each with the text it carries (a
// message's text, in pieces), or as a summary line.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qlxdump/field_list.h"
#include "tools/records/kinds.h"
#include "tools/records/summary.h"

namespace qlxdump {

struct FileHead {
  std::string_view path;  // the Linux path as named, whatever its bytes
  qlx::records::Kind kind;
  std::string_view heading;              // what the file holds, for a reader
  std::span<const char* const> columns;  // the names its items' fields may have
};

// What a file's items came to, for a summary.
struct Tally {
  const char* unit = "record";  // or "line"
  uint64_t items = 0;
  uint64_t in_use = 0;
  std::map<std::string, uint64_t> passed_over;  // by reason
  std::optional<qlx::records::Day> first, last;
  std::vector<std::string> notes;
};

class Writer {
 public:
  virtual ~Writer() = default;

  virtual void BeginFile(const FileHead& head) = 0;
  virtual void BeginItem(const char* unit, uint64_t index, std::span<const Field> fields) = 0;
  // The item's text, code page 437, in as many pieces as it comes in.
  virtual void BeginText() = 0;
  virtual void TextPiece(std::string_view cp437) = 0;
  virtual void EndText() = 0;
  virtual void EndItem() = 0;
  virtual void EndFile() = 0;

  // Instead of the above: one line for the whole file.
  virtual void Summary(const FileHead& head, const Tally& tally) = 0;
};

}  // namespace qlxdump
