// Seeded generators of file base sources at scale, for timing the file
// base converters:
//   filebases_bench_data config <QLX dir> <file base dir>
//   filebases_bench_data master <file> [lines=200000] [categories=400] [seed=1]
//   filebases_bench_data ra <dir> [areas=200] [files=1000] [seed=1]
//   filebases_bench_data rbbs <dir> [directories=400] [seed=1]
// "ra" writes <dir>/RA/FILES.RA and <dir>/AREAS/Annn/ with the files and
// their FILES.BBS. "rbbs" writes <dir>/LIDX.DEF (one directory a line)
// and <dir>/DIR.CAT (one "CODE","n","Name" line per area). Only std::mt19937's raw output is used, so a seed
// gives the same data everywhere.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench/help.h"

namespace {

namespace fs = std::filesystem;

// Writes synthetic input for the file base converters, one kind per run, chosen in main by the
// first argument. The binary outputs are built as zero-filled strings of fixed size whose fields
// are patched in at byte offsets, while the text outputs are put together from padded random
// words. Master streams its lines straight to disk; the other generators collect each file in
// memory and hand it to WriteFile. Each random generator owns one Random, so adding or removing a
// draw shifts the data that follows it.
void PutText(std::string& b, size_t offset, const std::string& text) {
  // The field is one length byte followed by the text, so the text must be at most 255 bytes and
  // fit before the next field.
  b[offset] = static_cast<char>(text.size());
  b.replace(offset + 1, text.size(), text);
}

// Low byte first: 100 is stored as 0x64, 0x00.
void PutU16(std::string& b, size_t offset, uint16_t v) {
  b[offset] = static_cast<char>(v & 0xFF);
  b[offset + 1] = static_cast<char>(v >> 8);
}

// A failure the stream reports here ends the program with status 1, which is why the callers
// return 0 without checking anything.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
}

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // n must be at least 1, because it is the divisor.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  std::string Word(size_t min, size_t max) {
    // Both bounds are included; Word(3, 3) still spends one draw on the length.
    size_t n = min + Below(static_cast<uint32_t>(max - min + 1));
    std::string w;
    for (size_t i = 0; i < n; ++i) w += static_cast<char>('A' + Below(26));
    return w;
  }

 private:
  std::mt19937 engine_;
};

// `right` puts the spaces in front, so "7" at width 3 becomes "  7". Longer text keeps only its
// first `width` characters.
std::string Padded(std::string s, size_t width, bool right) {
  if (s.size() < width) s.insert(right ? 0 : s.size(), width - s.size(), ' ');
  return s.substr(0, width);
}

int Config(const fs::path& qlx, const std::string& file_base) {
  // StartUp in bench/floors/floors.cpp reads exactly 6144 bytes and stops on a shorter file.
  std::string b(6144, '\0');
  PutText(b, 0, "bench");
  PutText(b, 513, file_base);
  fs::create_directories(qlx);
  WriteFile(qlx / "CONFIG.QLX", b);
  return 0;
}

int Master(const fs::path& file, long lines, uint32_t categories, uint32_t seed) {
  Random random(seed);
  std::ofstream out(file, std::ios::binary);
  for (long k = 0; k < lines; ++k) {
    char date[16];
    // Days stop at 28, so each date is valid in any month.
    std::snprintf(date, sizeof date, "%02u-%02u-%02u", 1 + random.Below(12), 1 + random.Below(28),
                  random.Below(100));
    // The columns add up to 12 + 9 + 2 + 8 + 2 + 43 + 3 = 79, with the category at offset 76,
    // where Grintal in floors.cpp reads it. A category above 999 would lose its last digits.
    std::string line = Padded(random.Word(3, 8) + "." + random.Word(3, 3), 12, false) +
                       Padded(std::to_string(random.Below(5000000)), 9, true) + "  " + date + "  " +
                       Padded(random.Word(5, 12) + " " + random.Word(3, 20), 43, false) +
                       Padded(std::to_string(1 + random.Below(categories)), 3, true);
    out << line << "\r\n";
  }
  return out ? 0 : 1;
}

int RaBase(const fs::path& root, uint32_t areas, uint32_t files, uint32_t seed) {
  Random random(seed);
  fs::create_directories(root / "RA");
  std::string ra;
  for (uint32_t n = 1; n <= areas; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "A%03u", n);
    fs::path dir = root / "AREAS" / name;
    fs::create_directories(dir);
    std::string list = "Area " + std::to_string(n) + " files\r\n-----------\r\n";
    for (uint32_t f = 0; f < files; ++f) {
      char file[16];
      std::snprintf(file, sizeof file, "F%05u.ZIP", f);
      WriteFile(dir / file, std::string(random.Below(64), 'x'));
      list += Padded(file, 13, false) + random.Word(4, 12) + " " + random.Word(4, 30) + "\r\n";
      // About one file in four gets a second line; its leading space is what makes ConvertList in
      // floors.cpp skip it.
      if (random.Below(4) == 0) list += "             continued description\r\n";
    }
    WriteFile(dir / "FILES.BBS", list);
    std::string record(126, '\0');
    PutText(record, 0, "Area " + std::to_string(n));
    // The length byte sits at 32, which leaves 81 bytes for the path before the number at 114. A
    // relative root is stored as given.
    PutText(record, 32, (dir).string());
    PutU16(record, 114, 10);
    PutU16(record, 120, 100);
    ra += record;
  }
  WriteFile(root / "RA" / "FILES.RA", ra);
  return 0;
}

int RbbsTables(const fs::path& root, uint32_t directories, uint32_t seed) {
  Random random(seed);
  fs::create_directories(root);
  std::string lidx, dir_cat;
  for (uint32_t n = 1; n <= directories; ++n) {
    // Both tables grow in the same pass, so line n of LIDX.DEF belongs to the entry numbered n in
    // DIR.CAT.
    lidx += "C:\\RBBS\\" + random.Word(3, 8) + "\\" + random.Word(1, 8) + "\r\n";
    dir_cat += "\"" + random.Word(2, 8) + "\",\"" + std::to_string(n) + "\",\"" + random.Word(4, 12) + " " +
               random.Word(3, 20) + "\"\r\n";
  }
  WriteFile(root / "LIDX.DEF", lidx);
  WriteFile(root / "DIR.CAT", dir_cat);
  return 0;
}

// Only a missing argument gives the fallback; text that does not start with a number gives 0.
long Arg(int argc, char** argv, int index, long fallback) {
  return argc > index ? std::strtol(argv[index], nullptr, 10) : fallback;
}

constexpr const char* kUsage =
    "usage: filebases_bench_data config <QLX dir> <file base dir>\n"
    "       filebases_bench_data master <file> [lines] [categories] [seed]\n"
    "       filebases_bench_data ra <dir> [areas] [files] [seed]\n"
    "       filebases_bench_data rbbs <dir> [directories] [seed]\n"
    "Writes a benchmark input of the file base converters: a CONFIG.QLX, an RBBS-PC\n"
    "master directory, a Remote Access FILES.RA with its areas, or LIDX.DEF and DIR.CAT.\n";

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  // Stays empty without a second argument, so argv[2] exists in every branch below.
  std::string what = argc > 2 ? argv[1] : "";
  if (what == "config" && argc == 4) return Config(argv[2], argv[3]);
  if (what == "master")
    return Master(argv[2], Arg(argc, argv, 3, 200000), static_cast<uint32_t>(Arg(argc, argv, 4, 400)),
                  static_cast<uint32_t>(Arg(argc, argv, 5, 1)));
  if (what == "ra")
    return RaBase(argv[2], static_cast<uint32_t>(Arg(argc, argv, 3, 200)),
                  static_cast<uint32_t>(Arg(argc, argv, 4, 1000)),
                  static_cast<uint32_t>(Arg(argc, argv, 5, 1)));
  if (what == "rbbs")
    return RbbsTables(argv[2], static_cast<uint32_t>(Arg(argc, argv, 3, 400)),
                      static_cast<uint32_t>(Arg(argc, argv, 4, 1)));
  std::cerr << kUsage;
  return 2;
}
