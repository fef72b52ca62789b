// Writes a seeded Hudson message base and a Quilex installation to convert
// it into:
//   <dir>/HUDSON/MSGHDR.BBS, <dir>/HUDSON/MSGTXT.BBS
//   <dir>/QLX/CONFIG.QLX (message base directory <dir>/QLX/MSGS\), QLX/MSGS/
//
//   hudson_gen <dir> [--seed N] [--blocks N] [--text-bytes N] [--run N] [--board N]
//
// Without --text-bytes the messages use the text blocks one after another
// until all --blocks (default 65536, the most a 16-bit FirstBlock reaches)
// are used. With --text-bytes the headers reuse blocks at random until
// that many bytes of text are converted (a throughput stress).
// Boards 0 to 255 in runs of 1 to --run (default 60) messages of the same
// board (1 to 200 are converted, the rest passed over); about one message
// in 25 is deleted. --board N puts every message into board N.
// Prints what a conversion must produce: "messages N" and "text-bytes N"
// (text plus the closing 0 of each converted message).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "bench/help.h"

namespace {

constexpr size_t kHeaderSize = 187;
constexpr size_t kBlockSize = 256;
constexpr size_t kConfigSize = 6144;
constexpr size_t kMessagePathOffset = 452;

void Put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

void PutText(unsigned char* p, const std::string& s) {
  p[0] = static_cast<unsigned char>(s.size());
  std::memcpy(p + 1, s.data(), s.size());
}

uint64_t Number(const char* text) { return std::strtoull(text, nullptr, 0); }

constexpr const char* kUsage =
    "usage: hudson_gen <dir> [--seed N] [--blocks N] [--text-bytes N] [--run N] [--board N]\n"
    "Writes a seeded Hudson message base into <dir>/HUDSON and a Quilex installation to\n"
    "convert it into, <dir>/QLX; prints the messages and text bytes a conversion makes.\n";

[[noreturn]] void Usage() {
  std::cerr << kUsage;
  std::exit(2);
}

struct Generator {
  Generator(uint64_t seed, unsigned run) : rng(seed), longest_run(run) {}
  unsigned Uniform(unsigned low, unsigned high) {
    return std::uniform_int_distribution<unsigned>(low, high)(rng);
  }

  // A block of text lines ending in CR; the last block of a message is
  // shorter.
  void Block(unsigned char* block, bool last) {
    unsigned length = last ? Uniform(1, 255) : 255;
    block[0] = static_cast<unsigned char>(length);
    for (unsigned i = 1; i <= length; ++i) {
      block[i] = Uniform(0, 60) == 0 ? '\r' : static_cast<unsigned char>(Uniform(' ', '~'));
    }
    std::memset(block + 1 + length, 0, 255 - length);
  }

  unsigned NextBoard() {
    if (run_left == 0) {
      board = Uniform(0, 255);
      run_left = Uniform(1, longest_run);
    }
    --run_left;
    return board;
  }

  std::mt19937_64 rng;
  unsigned longest_run;
  unsigned board = 0, run_left = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc < 2) Usage();
  const std::filesystem::path dir = argv[1];
  uint64_t seed = 1, blocks = 65536, text_bytes = 0, longest_run = 60, only_board = 0;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) Usage();
    if (a == "--seed") seed = Number(argv[++i]);
    else if (a == "--blocks") blocks = Number(argv[++i]);
    else if (a == "--text-bytes") text_bytes = Number(argv[++i]);
    else if (a == "--run") longest_run = Number(argv[++i]);
    else if (a == "--board") only_board = Number(argv[++i]);
    else Usage();
  }
  if (blocks == 0 || blocks > 65536 || longest_run == 0 || longest_run > 1000000 || only_board > 255) Usage();

  std::filesystem::create_directories(dir / "HUDSON");
  std::filesystem::create_directories(dir / "QLX" / "MSGS");
  Generator gen(seed, static_cast<unsigned>(longest_run));

  // The text blocks, and the used length of each for the totals.
  std::vector<unsigned char> lengths(blocks);
  {
    std::ofstream text(dir / "HUDSON" / "MSGTXT.BBS", std::ios::binary | std::ios::trunc);
    unsigned char block[kBlockSize];
    unsigned until_last = 0;
    for (uint64_t b = 0; b < blocks; ++b) {
      if (until_last == 0) until_last = gen.Uniform(1, 6);
      gen.Block(block, --until_last == 0);
      lengths[b] = block[0];
      text.write(reinterpret_cast<const char*>(block), kBlockSize);
    }
  }

  std::ofstream headers(dir / "HUDSON" / "MSGHDR.BBS", std::ios::binary | std::ios::trunc);
  uint64_t messages = 0, converted = 0, out_bytes = 0;
  uint64_t next_block = 0;
  for (;;) {
    unsigned first, count;
    if (text_bytes == 0) {
      if (next_block >= blocks) break;
      first = static_cast<unsigned>(next_block);
      count = static_cast<unsigned>(std::min<uint64_t>(gen.Uniform(1, 6), blocks - next_block));
      next_block += count;
    } else {
      if (out_bytes >= text_bytes) break;
      count = static_cast<unsigned>(std::min<uint64_t>(gen.Uniform(16, 112), blocks));
      first = gen.Uniform(0, static_cast<unsigned>(blocks - count));
    }
    unsigned char h[kHeaderSize] = {};
    const unsigned board = only_board != 0 ? static_cast<unsigned>(only_board) : gen.NextBoard();
    const bool deleted = gen.Uniform(0, 24) == 0;
    Put16(h + 0, static_cast<unsigned>(messages + 1) & 0xFFFF);
    Put16(h + 8, first);
    Put16(h + 10, count);
    Put16(h + 12, gen.Uniform(0, 65535));
    Put16(h + 14, gen.Uniform(0, 65535));
    Put16(h + 16, gen.Uniform(0, 65535));
    Put16(h + 18, gen.Uniform(0, 65535));
    h[20] = static_cast<unsigned char>(gen.Uniform(0, 6));
    h[21] = static_cast<unsigned char>(gen.Uniform(0, 6));
    h[24] = static_cast<unsigned char>((gen.Uniform(0, 255) & 0xFE) | (deleted ? 1 : 0));
    h[25] = static_cast<unsigned char>(gen.Uniform(0, 255));
    h[26] = static_cast<unsigned char>(board);
    char time[8], date[12];
    std::snprintf(time, sizeof time, "%02u:%02u", gen.Uniform(0, 23), gen.Uniform(0, 59));
    std::snprintf(date, sizeof date, "%02u-%02u-%02u", gen.Uniform(1, 12), gen.Uniform(1, 28),
                  gen.Uniform(0, 99));
    PutText(h + 27, time);
    PutText(h + 33, date);
    PutText(h + 42, "All");
    PutText(h + 78, "Author " + std::to_string(messages % 997));
    PutText(h + 114, "Subject of message " + std::to_string(messages + 1));
    headers.write(reinterpret_cast<const char*>(h), kHeaderSize);
    ++messages;

    uint64_t bytes = 0;
    for (unsigned b = first; b < first + count; ++b) bytes += lengths[b];
    if (board >= 1 && board <= 200 && !deleted) {
      ++converted;
      out_bytes += bytes + 1;
    }
  }
  headers.close();

  std::vector<unsigned char> config(kConfigSize, 0);
  PutText(config.data(), "bench");
  std::string message_path = std::filesystem::absolute(dir / "QLX" / "MSGS").string() + "\\";
  if (message_path.size() > 60) {
    std::cerr << "hudson_gen: " << message_path << " is longer than the 60 characters of the field\n";
    return 2;
  }
  PutText(config.data() + kMessagePathOffset, message_path);
  std::ofstream(dir / "QLX" / "CONFIG.QLX", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(config.data()), kConfigSize);

  std::cout << "headers " << messages << "\nmessages " << converted << "\ntext-bytes " << out_bytes << "\n";
  return 0;
}
