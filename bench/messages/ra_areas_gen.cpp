// Writes a seeded Remote Access MESSAGES.RA (its 200 message areas) into
// <dir> for timing the area converter:
//   ra_areas_gen <dir> [seed]
// Only std::mt19937's raw output is used, so a seed gives the same bytes
// everywhere.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench/help.h"
#include "common/record.h"
#include "messages/remote_access.h"

namespace {

// The modulus makes both ends reachable: for 4 and 12 it is 9, which gives lengths 4 to 12. max
// must not be below min, because the unsigned subtraction would wrap. The length is drawn once,
// before the first letter.
std::string Word(std::mt19937& rng, size_t min, size_t max) {
  std::string w;
  for (size_t n = min + rng() % (max - min + 1); n > 0; --n) w += static_cast<char>('A' + rng() % 26);
  return w;
}

qlx::RaMessageAreaRecord RandomArea(std::mt19937& rng) {
  auto a = qlx::ZeroRecord<qlx::RaMessageAreaRecord>();
  // The longest name is 12 + 1 + 20 = 33 characters.
  a.AreaName.set(Word(rng, 4, 12) + " " + Word(rng, 3, 20));
  a.AreaType = static_cast<qlx::Byte>(rng() % 3);
  a.MessageKinds = static_cast<qlx::Byte>(rng() % 4);
  // From here to the flags, a draw without a modulus is cut to the width of its cast, so these
  // bytes and words cover their whole range.
  a.AreaAttributes = static_cast<qlx::Byte>(rng());
  a.PurgeDays = static_cast<qlx::Byte>(rng());
  a.PurgeReceivedDays = static_cast<qlx::Byte>(rng());
  a.PurgeCount = static_cast<uint16_t>(rng());
  a.ReadSecurity = static_cast<uint16_t>(rng());
  a.WriteSecurity = static_cast<uint16_t>(rng());
  a.SysopSecurity = static_cast<uint16_t>(rng());
  // The loop goes through pointers so that the record's own arrays are filled, not copies of them,
  // and in the order read, write, sysop.
  for (auto* flags : {&a.ReadFlags, &a.WriteFlags, &a.SysopFlags})
    for (auto& f : *flags) f = static_cast<unsigned char>(rng());
  a.OriginLine.set(Word(rng, 10, 50));
  a.AkaIndex = static_cast<qlx::Byte>(rng() % 10);
  return a;
}

constexpr const char* kUsage =
    "usage: ra_areas_gen <dir> [seed]\n"
    "Writes a seeded Remote Access MESSAGES.RA, its 200 message areas, into <dir>.\n";

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc < 2 || argc > 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // Without a seed argument the seed is 1. Text that does not start with a number is read as 0.
  std::mt19937 rng(argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1);
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / "MESSAGES.RA", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < qlx::kRaMessageAreas; ++i) {
    unsigned char bytes[sizeof(qlx::RaMessageAreaRecord)];
    qlx::ToBytes(RandomArea(rng), bytes);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  // If the file could not be opened the stream is already in a failed state, the writes do
  // nothing, and the exit code is 1.
  return out ? 0 : 1;
}
