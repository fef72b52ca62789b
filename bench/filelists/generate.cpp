// Builds the file area of the list converter benchmark: a download
// directory of N files (8.3 names, sizes up to 64 KiB, dates spread over
// the years 1985 to 2020) and its FILES.BBS naming every file once, in a
// shuffled order, one name in ten in lower case; plus a system directory
// whose CONFIG.QLX points the file base at <root>/QLX/FILES. The same list
// is also written as a Spitfire SFFILES.BBS (descriptions from column 34).
//
//   filelists_bench_generate <root> [count] [seed]
//
// The same seed gives the same tree.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/help.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kConfigSize = 6144;
constexpr size_t kVersionText = 0;
constexpr size_t kFileBasePath = 513;
constexpr size_t kDirectoryField = 60;

void PutText(std::string& record, size_t offset, const std::string& text, size_t max) {
  size_t n = text.size() < max ? text.size() : max;
  record[offset] = static_cast<char>(n);
  record.replace(offset + 1, n, text.substr(0, n));
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return s;
}

constexpr const char* kUsage =
    "usage: filelists_bench_generate <root> [count] [seed]\n"
    "Writes a download folder of count files (50000) with its FILES.BBS and SFFILES.BBS,\n"
    "and a CONFIG.QLX whose file base is <root>/QLX/FILES, into <root>.\n";

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc < 2) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path root = argv[1];
  const size_t count = argc > 2 ? std::stoul(argv[2]) : 50000;
  const uint32_t seed = argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 1994;
  std::mt19937 random(seed);

  const std::string file_base = (root / "QLX" / "FILES").string() + "\\";
  if (file_base.size() > kDirectoryField) {
    std::cerr << "root too long for the configuration's 60-character file base path\n";
    return 2;
  }
  fs::create_directories(root / "QLX" / "FILES");
  fs::create_directories(root / "DL");

  std::string config(kConfigSize, '\0');
  PutText(config, kVersionText, "1.00", 207);
  PutText(config, kFileBasePath, file_base, kDirectoryField);
  WriteFile(root / "QLX" / "CONFIG.QLX", config);

  // Unique 8.3 names.
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  const char* const extensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF"};
  std::uniform_int_distribution<size_t> letter(0, letters.size() - 1), length(3, 8),
      extension(0, std::size(extensions) - 1);
  std::set<std::string> names;
  while (names.size() < count) {
    std::string name;
    for (size_t i = length(random); i > 0; --i) name += letters[letter(random)];
    names.insert(name + "." + extensions[extension(random)]);
  }

  std::uniform_int_distribution<uintmax_t> size(0, 65535);
  std::uniform_int_distribution<int> seconds(0, 35 * 365 * 24 * 3600);
  const auto epoch_1985 = std::chrono::sys_days{std::chrono::year{1985} / 1 / 1};
  // The file clock as an offset from the system clock (no clock_cast here).
  const auto file_now = fs::file_time_type::clock::now();
  const auto system_now = std::chrono::system_clock::now();
  std::vector<std::string> order(names.begin(), names.end());
  for (const std::string& name : order) {
    fs::path path = root / "DL" / name;
    { std::ofstream touch(path, std::ios::binary); }
    fs::resize_file(path, size(random));  // sparse: the sizes cost no disk
    auto when = std::chrono::sys_seconds{epoch_1985} + std::chrono::seconds{seconds(random)};
    fs::last_write_time(path, file_now + (when - system_now));
  }

  std::shuffle(order.begin(), order.end(), random);
  std::uniform_int_distribution<int> tenth(0, 9);
  std::string list, spitfire_list;
  for (size_t i = 0; i < order.size(); ++i) {
    std::string name = tenth(random) == 0 ? Lower(order[i]) : order[i];
    std::string description = "Benchmark file number " + std::to_string(i + 1) + " of the area\r\n";
    list += name + std::string(13 - name.size(), ' ') + description;
    spitfire_list += name + std::string(33 - name.size(), ' ') + description;
  }
  WriteFile(root / "DL" / "FILES.BBS", list);
  WriteFile(root / "DL" / "SFFILES.BBS", spitfire_list);
  std::cout << count << " files and a " << order.size() << "-line FILES.BBS in " << (root / "DL").string()
            << "\n";
  return 0;
}
