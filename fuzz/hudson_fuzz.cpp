// A Hudson header of arbitrary bytes with the text blocks behind it (the
// rest of the input as MSGTXT.BBS) appended to a scratch message area as
// TORSEMA appends it. A header whose blocks lie beyond MSGTXT.BBS ends a
// run with read error 100 by design and is not taken here.
#include <filesystem>
#include <string>

#include "common/record.h"
#include "common/startup.h"
#include "fuzz/fuzz_support.h"
#include "messages/hudson.h"
#include "messages/message_base.h"

namespace {

struct MessageBase {
  std::string root;
  std::string blocks;
  MessageBase() : root(fuzz::ScratchDir() + "/MSGS"), blocks(fuzz::ScratchDir() + "/MSGTXT.BBS") {
    std::filesystem::create_directories(root);
    fuzz::SetConfigDirectory(qlx::SystemConfig.data(), fuzz::kMessagePathField, root + "\\");
    qlx::CreateMessageAreaDirectories();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const MessageBase base;
  const dos::DateTime run{2024, 2, 29, 23, 59, 58};
  unsigned char header_bytes[sizeof(qlx::HudsonHeaderRecord)] = {};
  const size_t header_size = size < sizeof header_bytes ? size : sizeof header_bytes;
  if (header_size) std::memcpy(header_bytes, data, header_size);
  auto hudson = qlx::FromBytes<qlx::HudsonHeaderRecord>(header_bytes);
  const uint8_t* text_data = data + header_size;
  const size_t text_size = size - header_size;
  const size_t block_count = text_size / sizeof(qlx::HudsonTextBlock);
  if (size_t{hudson.FirstBlock} + hudson.BlockCount > block_count) return 0;
  if (!qlx::IsConverted(hudson)) return 0;
  fuzz::WriteFile(base.blocks, text_data, text_size);

  qlx::MessageHeaderRecord header = qlx::ZeroRecord<qlx::MessageHeaderRecord>();
  header.EntryDateTime = qlx::DosDateTime(run);
  qlx::HeaderFromHudson(hudson, run, header);
  FUZZ_CHECK(fuzz::Sound(header.ToName, 35) && fuzz::Sound(header.FromName, 35) &&
             fuzz::Sound(header.Subject, 72));
  const uint32_t written = header.WrittenDateTime;
  const unsigned month = (written >> 21) & 0x0F, day = (written >> 16) & 0x1F;
  FUZZ_CHECK(month >= 1 && month <= 12 && day >= 1 && ((written >> 11) & 0x1F) < 24 &&
             ((written >> 5) & 0x3F) < 60);

  size_t expected_text = 1;  // the closing 0 byte
  for (size_t i = 0; i < hudson.BlockCount; ++i)
    expected_text += text_data[(hudson.FirstBlock + i) * sizeof(qlx::HudsonTextBlock)];
  {
    dos::RecordReader<qlx::HudsonTextBlock> blocks;
    FUZZ_CHECK(blocks.TryOpen(base.blocks) == 0);
    qlx::HudsonTextBlock block;
    qlx::BoardFiles area;
    area.Open(hudson.BoardNumber);
    qlx::AppendMessage(area, header,
                       [&](dos::ByteWriter& text) { qlx::CopyHudsonText(hudson, blocks, block, text); });
    area.Close();
    blocks.Close();
  }
  const std::string header_file = qlx::BoardFileName(hudson.BoardNumber, qlx::BoardFileKind::kHeader);
  const std::string text_file = qlx::BoardFileName(hudson.BoardNumber, qlx::BoardFileKind::kText);
  // The names are DOS paths: AREAn\MSGx.BBS under the message base.
  auto posix = [](std::string name) {
    for (char& c : name)
      if (c == '\\') c = '/';
    return name;
  };
  const std::string headers = fuzz::ReadFile(posix(header_file));
  const std::string text = fuzz::ReadFile(posix(text_file));
  FUZZ_CHECK(headers.size() == sizeof(qlx::MessageHeaderRecord));
  auto written_header = qlx::FromBytes<qlx::MessageHeaderRecord>(headers.data());
  FUZZ_CHECK(written_header.TextOffset == 0);
  FUZZ_CHECK(static_cast<size_t>(written_header.TextLength) == expected_text);
  FUZZ_CHECK(text.size() == expected_text && text.back() == '\0');
  // Emptied, not removed: the platform keeps the area folder's listing for
  // the run, so the files stay, and the next message of this board is
  // appended to an empty pair again.
  std::filesystem::resize_file(posix(header_file), 0);
  std::filesystem::resize_file(posix(text_file), 0);
  return 0;
}
