// Writes the CONFIG.QLX of a whole installation for timing the tools and
// makes its four base folders:
//   installation_config <QLX dir>
//     -> <QLX dir>/CONFIG.QLX naming the folders MENUS, MSGS, FILES and USERS
//        in <QLX dir> (each with its closing backslash), and those folders
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/help.h"
#include "common/config.h"

namespace {

namespace fs = std::filesystem;
namespace offset = qlx::config_offset;

constexpr const char* kUsage =
    "usage: installation_config <QLX dir>\n"
    "Writes <QLX dir>/CONFIG.QLX naming the folders MENUS, MSGS, FILES and USERS in it as the\n"
    "bases, and makes them.\n";

// A counted text of the record; false when it does not fit its field.
bool PutText(qlx::ConfigRecord& config, size_t at, size_t max, const std::string& text) {
  if (text.size() > max) return false;
  config[at] = static_cast<unsigned char>(text.size());
  std::memcpy(config.data() + at + 1, text.data(), text.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path qlx = fs::absolute(argv[1]);
  qlx::ConfigRecord config{};
  PutText(config, offset::kVersionText, offset::kVersionTextMax, "bench");
  const struct {
    size_t at;
    const char* folder;
  } bases[] = {{offset::kMenuPath, "MENUS"},
               {offset::kMessagePath, "MSGS"},
               {offset::kFileBasePath, "FILES"},
               {offset::kUserBasePath, "USERS"}};
  for (const auto& base : bases) {
    fs::create_directories(qlx / base.folder);
    const std::string path = (qlx / base.folder).string() + "\\";
    if (!PutText(config, base.at, offset::kDirectoryMax, path)) {
      std::cerr << "installation_config: " << path << " is longer than the 60 characters of the field\n";
      return 2;
    }
  }
  std::ofstream out(qlx / "CONFIG.QLX", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(config.data()), static_cast<std::streamsize>(config.size()));
  return out ? 0 : 1;
}
