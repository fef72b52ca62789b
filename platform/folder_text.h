// A folder's text as a program names file after file in it: the one rule
// for when a name after the text means an entry of the directory that the
// text took a path to before, so that the entry can be found in that
// directory alone, without the whole path being resolved again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

class FolderText {
 public:
  // `text` as the path's text before the name: a directory text ending in
  // a separator (any other text gives every name by its whole path).
  explicit FolderText(std::string_view text);

  const std::string& text() const { return text_; }
  // The text with `name` behind it, as the program spells the path; valid
  // until the next call.
  const std::string& PathOf(std::string_view name);
  // Whether `name` is a component of the folder of its own: not empty, not
  // "." or "..", without a separator, a drive's colon or the NUL that ends
  // a path's text. A path resolves any other name elsewhere.
  bool Owns(std::string_view name) const;
  // The directory that the text meant at its last resolution by path
  // (Learn), while no resolved directory text has been forgotten since;
  // null when only a resolution by path tells.
  const std::string* Known() const;
  // After a resolution by path of PathOf(name): the directory it took the
  // text to, learnt only for a name the folder Owns that led into one.
  void Learn(std::string_view name, const std::string& dir);

 private:
  std::string text_;
  std::string path_;
  bool own_component_ = false;  // a name after the text is a component of its own
  std::string dir_;             // empty while unknown
  uint64_t epoch_ = 0;          // of the resolved directories, when dir_ was learnt
};

}  // namespace dos
