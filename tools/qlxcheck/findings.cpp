/*
 * Turns each finding into one line of text or JSON, collects the lines in a buffer and writes them
 * to stdout. Add counts by severity, formats the line and calls Flush once the buffer holds 65536
 * bytes or more. The destructor flushes the rest, so output may lag behind the checks until then.
 */
#include "tools/qlxcheck/findings.h"

#include <cstdio>

#include "platform/console.h"

namespace qlxcheck {

Json Cp437(std::string_view text) { return dos::Cp437ToUtf8(text); }

Findings::~Findings() { Flush(); }

void Findings::Add(Severity severity, const std::string& file, std::optional<uint64_t> record,
                   const std::string& message, Json fields) {
  const char* name = severity == Severity::kError ? "error" : "warning";
  ++(severity == Severity::kError ? errors_ : warnings_);
  if (json_) {
    Json line = {{"severity", name}, {"file", file}};
    // Without a record the key is still written, as null.
    line["record"] = record ? Json(*record) : Json(nullptr);
    line["message"] = message;
    line["fields"] = std::move(fields);
    // Bytes that are not valid UTF-8 are replaced; by default dump would throw on them.
    buffer_ += line.dump(-1, ' ', false, Json::error_handler_t::replace);
  } else {
    // error FILE record N: MESSAGE (Field=value, ...)
    buffer_ += name;
    buffer_ += ' ';
    buffer_ += file;
    if (record) buffer_ += " record " + std::to_string(*record);
    buffer_ += ": " + message;
    if (!fields.empty()) {
      buffer_ += " (";
      bool first = true;
      for (const auto& [key, value] : fields.items()) {
        if (!first) buffer_ += ", ";
        first = false;
        buffer_ += key + "=" + value.dump(-1, ' ', false, Json::error_handler_t::replace);
      }
      buffer_ += ')';
    }
  }
  buffer_ += '\n';
  if (buffer_.size() >= (1 << 16)) Flush();
}

void Findings::Flush() {
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
  buffer_.clear();
  std::fflush(stdout);
}

}  // namespace qlxcheck
