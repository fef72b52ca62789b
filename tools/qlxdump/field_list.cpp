#include "tools/qlxdump/field_list.h"

#include <algorithm>

namespace qlxdump {

// An empty password says nothing a shared dump should not: it is shown.
void FieldList::Password(const char* name, std::string_view cp437) {
  const bool empty = std::all_of(cp437.begin(), cp437.end(), [](char c) { return c == ' ' || c == '\0'; });
  Text(name, show_passwords_ || empty ? cp437 : kMaskedPassword);
}

}  // namespace qlxdump
