// What qlxcheck finds: each finding with its severity, the file, the
// record (where one is meant) and the fields that show it, written out as
// it is found, as a line of text or a JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qlxcheck {

using Json = nlohmann::ordered_json;

// error: data that the BBS would read wrongly; warning: something for the
// system operator to look at.
enum class Severity { kError, kWarning };

class Findings {
 public:
  explicit Findings(bool json) : json_(json) {}
  ~Findings();
  void Add(Severity severity, const std::string& file, std::optional<uint64_t> record,
           const std::string& message, Json fields = Json::object());
  void Error(const std::string& file, std::optional<uint64_t> record, const std::string& message,
             Json fields = Json::object()) {
    Add(Severity::kError, file, record, message, std::move(fields));
  }
  void Warning(const std::string& file, std::optional<uint64_t> record, const std::string& message,
               Json fields = Json::object()) {
    Add(Severity::kWarning, file, record, message, std::move(fields));
  }
  uint64_t errors() const { return errors_; }
  uint64_t warnings() const { return warnings_; }
  void Flush();

 private:
  bool json_;
  uint64_t errors_ = 0, warnings_ = 0;
  std::string buffer_;
};

// A text of code page 437 as a JSON string (UTF-8).
Json Cp437(std::string_view text);

}  // namespace qlxcheck
