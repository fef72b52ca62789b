/*
 * Counts findings and turns them into text or JSON on standard output. Add formats each finding at
 * once; the two line forms append it to a shared buffer, while the grouped form keeps the first
 * line of each group and a count. Flush writes the groups, then empties groups and buffer
 * together, and the destructor calls it, so grouped output normally appears when the object goes
 * away.
 */
#include "tools/qlxcheck/findings.h"

#include <cstdio>

#include "platform/console.h"
#include "tools/records/utf8.h"

namespace qlxcheck {

namespace {

using qlx::records::IsUtf8;
using qlx::records::NameText;

// Every text has been made UTF-8 on its way in; the replacement only
// guards the output against a text that was not.
std::string Dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// error FILE record N: MESSAGE (Field=value, ...)
std::string TextLine(const char* severity, const std::string& file, std::optional<uint64_t> record,
                     const std::string& message, const Json& fields) {
  std::string line = severity;
  line += ' ';
  line += file;
  // Tests for presence, not value: record 0 is printed as well.
  if (record) line += " record " + std::to_string(*record);
  line += ": " + message;
  if (!fields.empty()) {
    line += " (";
    bool first = true;
    for (const auto& [key, value] : fields.items()) {
      if (!first) line += ", ";
      first = false;
      // Values are written as JSON, so texts stand in quotes and numbers do not: Records=399.
      line += key + "=" + Dumped(value);
    }
    line += ')';
  }
  return line;
}

std::string NextLine(const Kind& kind) { return std::string("  next: ") + kind.next + "\n"; }

}  // namespace

Json Cp437(std::string_view text) { return dos::Cp437ToUtf8(text); }

void PutName(Json& object, const std::string& key, const std::string& bytes_key, const std::string& name) {
  object[key] = NameText(name);
  if (!IsUtf8(name)) object[bytes_key] = qlx::records::HexBytes(name);
}

Findings::~Findings() { Flush(); }

void Findings::Add(const Kind& kind, const std::string& file, std::optional<uint64_t> record, Json fields,
                   std::string message) {
  const bool error = kind.severity == Severity::kError;
  const char* severity = error ? "error" : "warning";
  ++(error ? errors_ : warnings_);
  if (message.empty()) message = kind.message;
  if (form_ == Form::kJson) {
    Json line = {{"severity", severity}, {"kind", kind.id}};
    PutName(line, "file", "file_bytes", file);
    line["record"] = record ? Json(*record) : Json(nullptr);
    line["message"] = NameText(message);
    line["next"] = kind.next;
    line["fields"] = std::move(fields);
    buffer_ += Dumped(line) + "\n";
  } else if (form_ == Form::kEachLine) {
    buffer_ += TextLine(severity, file, record, message, fields) + "\n";
    // Kinds are told apart by address, so callers must pass the shared constants, not copies.
    if (next_shown_.insert(&kind).second) buffer_ += NextLine(kind);
  } else {
    AddToGroup(kind, message, TextLine(severity, file, record, message, fields));
  }
  // Written out from 64 KiB on. The grouped form leaves the buffer empty until Flush, so this
  // cannot close its groups early.
  if (buffer_.size() >= (1 << 16)) Flush();
}

void Findings::AddToGroup(const Kind& kind, const std::string& message, std::string line) {
  // The new group's index is the size before it is added. The NUL keeps id and message from
  // running together.
  auto [it, added] = group_of_.emplace(std::string(kind.id) + '\0' + message, groups_.size());
  if (added) {
    groups_.push_back({std::move(line), &kind});
  } else {
    ++groups_[it->second].more;
  }
}

void Findings::Flush() {
  for (const Group& g : groups_) {
    buffer_ += g.first + "\n";
    if (g.more > 0) buffer_ += "  and " + std::to_string(g.more) + " more like it (--all lists each)\n";
    buffer_ += NextLine(*g.kind);
  }
  // The map holds indexes into groups_, so both must be cleared together.
  groups_.clear();
  group_of_.clear();
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
  buffer_.clear();
  std::fflush(stdout);
}

}  // namespace qlxcheck
