// The text form: a heading per file, a block per item with one line per
// field (its name, then its value), a message's text below its fields.
#pragma once

#include "tools/qlxdump/writer.h"

namespace qlxdump {

class TextWriter final : public Writer {
 public:
  void BeginFile(const FileHead& head) override;
  void BeginItem(const char* unit, uint64_t index, std::span<const Field> fields) override;
  void BeginText() override;
  void TextPiece(std::string_view cp437) override;
  void EndText() override;
  void EndItem() override;
  void EndFile() override;
  void Summary(const FileHead& head, const Tally& tally) override;

 private:
  void WriteField(std::string& out, const Field& f) const;
  size_t width_ = 0;  // of the longest field name of the file's items
  bool line_open_ = false, after_cr_ = false;
};

}  // namespace qlxdump
