// What the command line asks of qlxdump: the output form, which records of
// each file, and what of them is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/records/kinds.h"

namespace qlxdump {

// The records (or lines) asked for, by the numbers qlxdump shows: records
// from 0, lines from 1.
struct Selection {
  uint64_t first = 0;
  std::optional<uint64_t> last;  // none: to the end
  bool in_use_only = false;      // only what the kind counts as in use

  bool Contains(uint64_t index) const { return index >= first && (!last || index <= *last); }
  bool Beyond(uint64_t index) const { return last && index > *last; }
};

// "N-M", "N" or "N-"; false with the reason otherwise.
bool ParseRange(std::string_view text, Selection& selection, std::string& error);

struct Options {
  bool json = false;
  bool summary = false;
  bool no_text = false;         // message headers without their texts
  bool show_passwords = false;  // dumps get shared: passwords are masked unless asked for
  std::optional<qlx::records::Kind> type;
  Selection selection;
};

}  // namespace qlxdump
