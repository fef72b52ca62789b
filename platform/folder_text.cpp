#include "platform/folder_text.h"

#include <array>

#include "platform/fs.h"

namespace dos {
namespace {

// The bytes that make a name more than a component of its folder: the
// separators, a drive's colon, and the NUL that ends a path's text.
constexpr std::array<unsigned char, 256> LeadsElsewhere() {
  std::array<unsigned char, 256> table{};
  table['\\'] = table['/'] = table[':'] = table['\0'] = 1;
  return table;
}
constexpr std::array<unsigned char, 256> kLeadsElsewhere = LeadsElsewhere();

}  // namespace

FolderText::FolderText(std::string_view text) : text_(text) {
  // A NUL ends a path's text, and with it the folder's.
  own_component_ = !text_.empty() && (text_.back() == '\\' || text_.back() == '/') &&
                   text_.find('\0') == std::string::npos;
}

const std::string& FolderText::PathOf(std::string_view name) {
  path_.assign(text_);
  path_.append(name);
  return path_;
}

bool FolderText::Owns(std::string_view name) const {
  if (!own_component_ || name.empty() || name == "." || name == "..") return false;
  unsigned char leads_elsewhere = 0;
  for (char c : name) leads_elsewhere |= kLeadsElsewhere[static_cast<unsigned char>(c)];
  return leads_elsewhere == 0;
}

const std::string* FolderText::Known() const {
  return !dir_.empty() && epoch_ == fs::ResolvedDirectoriesEpoch() ? &dir_ : nullptr;
}

void FolderText::Learn(std::string_view name, const std::string& dir) {
  if (Owns(name)) dir_ = dir;
  else dir_.clear();
  epoch_ = fs::ResolvedDirectoriesEpoch();
}

}  // namespace dos
