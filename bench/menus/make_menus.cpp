// Writes a reproducible menu installation for timing WENTIKO:
//   <root>/OLD/Mnnnn.MNU   standard menus, a header and 5 to 40 items each
//   <root>/QLX/CONFIG.QLX  with MenuPath <root>/QLX/MENUS and its backslash
//   <root>/QLX/MENUS/      the empty menu folder
// Usage: make_menus <root> <menus> <seed>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench/help.h"
#include "common/record.h"
#include "menus/menu.h"

namespace {

// The two configuration fields WENTIKO reads.
constexpr size_t kConfigSize = 6144;
constexpr size_t kVersionText = 0;
constexpr size_t kMenuPath = 208;

// Display texts get a display code now and then, as real menus do.
constexpr char kTextChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:-()[]@`~";

// The length is drawn first and may be anything from 0 to max, both included, so an empty text can
// occur. One more draw follows for each character. The 1 taken off sizeof leaves out the closing
// zero of kTextChars.
std::string RandomText(std::mt19937& rng, size_t max) {
  std::string s(rng() % (max + 1), ' ');
  for (char& c : s) c = kTextChars[rng() % (sizeof kTextChars - 1)];
  return s;
}

// Each field takes its draws from the shared generator in statement order, so moving, adding or
// dropping a draw changes this record and all later ones for the same seed.
qlx::StandardMenuRecord RandomRecord(std::mt19937& rng) {
  auto r = qlx::ZeroRecord<qlx::StandardMenuRecord>();
  r.ItemType = static_cast<qlx::Byte>(rng() % 60);
  r.Security = static_cast<uint16_t>(rng() % 65536);
  // The cast keeps the low 8 bits of the 32-bit draw, so a flag byte can take any value from 0 to
  // 255.
  for (auto& f : r.Flags) f = static_cast<unsigned char>(rng());
  r.DisplayText.set(RandomText(rng, 75));
  r.HotKey = kTextChars[rng() % 36];
  r.ItemData.set(RandomText(rng, 80));
  r.Foreground = static_cast<qlx::Byte>(rng());
  r.Background = static_cast<qlx::Byte>(rng());
  return r;
}

// Starts from zero bytes and fills in two fields. menu_path must already be known to fit 60
// characters, which main checks, and the folder of file must exist, since opening the stream does
// not create it.
void WriteConfig(const std::filesystem::path& file, const std::string& menu_path) {
  std::string config(kConfigSize, '\0');
  qlx::Text<60> path;
  path.set_zero_filled(menu_path);
  // The count byte 4 comes before the four characters of the text. The replace puts in as many
  // characters as it takes out, so the record keeps its length of kConfigSize.
  config[kVersionText] = 4;
  config.replace(kVersionText + 1, 4, "1.00");
  qlx::ToBytes(path, config.data() + kMenuPath);
  std::ofstream(file, std::ios::binary).write(config.data(), config.size());
}

}  // namespace

constexpr const char* kUsage =
    "usage: make_menus <root> <menus> <seed>\n"
    "Writes that many standard menus into <root>/OLD and a CONFIG.QLX whose MenuPath is\n"
    "<root>/QLX/MENUS into <root>/QLX.\n";

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc != 4) {
    std::cerr << kUsage;
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const int menus = std::atoi(argv[2]);
  std::mt19937 rng(static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)));

  std::filesystem::create_directories(root / "OLD");
  std::filesystem::create_directories(root / "QLX" / "MENUS");
  std::string menu_path = (root / "QLX" / "MENUS").string() + "\\";
  // The closing backslash counts towards the 60, so a folder path of 59 characters still fits and
  // one of 60 is refused.
  if (menu_path.size() > 60) {
    std::cerr << "make_menus: " << menu_path << " does not fit the 60 characters of MenuPath\n";
    return 2;
  }
  WriteConfig(root / "QLX" / "CONFIG.QLX", menu_path);

  uint64_t records = 0;
  for (int m = 0; m < menus; ++m) {
    char name[16];
    // Menu 7 becomes M0007.MNU. The width is only a minimum, and the largest 32-bit number gives
    // 15 characters and the closing zero, which just fill the 16 bytes of name.
    std::snprintf(name, sizeof name, "M%04d.MNU", m);
    std::ofstream out(root / "OLD" / name, std::ios::binary);
    // The remainder runs from 0 to 35, so a menu gets 6 to 41 records: the header, itself a random
    // record, and 5 to 40 items.
    int count = 1 + 5 + static_cast<int>(rng() % 36);
    for (int k = 0; k < count; ++k) {
      qlx::StandardMenuRecord r = RandomRecord(rng);
      unsigned char bytes[sizeof r];
      qlx::ToBytes(r, bytes);
      out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    records += static_cast<uint64_t>(count);
  }
  std::cout << menus << " menus, " << records << " records, " << records * sizeof(qlx::StandardMenuRecord)
            << " bytes\n";
  return 0;
}
