// What qlxcheck finds: each finding with its kind (severity and next
// step), the file, the record (where one is meant) and the fields that show
// it, written out as a line of text or a JSON object.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/qlxcheck/kinds.h"

namespace qlxcheck {

using Json = nlohmann::ordered_json;

// How the findings are written. A script reads every finding, a line or a
// JSON object each, as it is found; a system operator at a terminal reads
// each kind of finding once, with how many there are, at the end.
enum class Form {
  kJson,      // JSON Lines, one object per finding
  kEachLine,  // a line per finding, each kind's next step after its first
  kGrouped,   // the first finding of each kind, the count of the rest, the next step
};

class Findings {
 public:
  explicit Findings(Form form) : form_(form) {}
  ~Findings();
  // `message` where the finding says more than its kind's message.
  void Add(const Kind& kind, const std::string& file, std::optional<uint64_t> record,
           Json fields = Json::object(), std::string message = {});
  uint64_t errors() const { return errors_; }
  uint64_t warnings() const { return warnings_; }
  // Writes what is held: the lines so far, and the groups at the end.
  void Flush();

 private:
  struct Group {
    std::string first;  // the first finding's line
    const Kind* kind;
    uint64_t more = 0;
  };
  void AddToGroup(const Kind& kind, const std::string& message, std::string line);

  Form form_;
  uint64_t errors_ = 0, warnings_ = 0;
  std::string buffer_;
  // Grouped by kind and text (so "holds 399 records" and "holds 2 records"
  // stay apart), in the order found.
  std::map<std::string, size_t> group_of_;
  std::vector<Group> groups_;
  std::set<const Kind*> next_shown_;  // a line per finding: each kind's step once
};

// A text of code page 437 (a record's field) as a JSON string (UTF-8).
Json Cp437(std::string_view text);

// Sets `key` to a Linux name or path as UTF-8, and where that took a
// transcoding, `bytes_key` to the name's own bytes in hex.
void PutName(Json& object, const std::string& key, const std::string& bytes_key, const std::string& name);

}  // namespace qlxcheck
