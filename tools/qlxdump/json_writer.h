// The JSON Lines form: one object a line, written as it goes (no document
// is built). Every string is valid UTF-8 whatever the bytes: record texts
// are code page 437 and transcoded; a Linux name is taken as UTF-8 where it
// is that, else as code page 437, with its bytes in hex beside it
// ("file_bytes", "linux_bytes") for a reader that needs them back.
#pragma once

#include <string>

#include "tools/qlxdump/writer.h"

namespace qlxdump {

class JsonWriter final : public Writer {
 public:
  void BeginFile(const FileHead& head) override;
  void BeginItem(const char* unit, uint64_t index, std::span<const Field> fields) override;
  void BeginText() override;
  void TextPiece(std::string_view cp437) override;
  void EndText() override;
  void EndItem() override;
  void EndFile() override {}
  void Summary(const FileHead& head, const Tally& tally) override;

 private:
  // {"file":...,"kind":..., the start every line of the file shares.
  std::string item_start_;
};

// A JSON string of the bytes, as above.
void AppendJsonCp437(std::string& out, std::string_view cp437);
void AppendJsonName(std::string& out, std::string_view linux_name);

}  // namespace qlxdump
