// Writes a large RBBS user file and SFUSERS.DAT for timing the user base
// converters, and a CONFIG.QLX of zero bytes (its empty UserBasePath makes
// the converters write into their current directory). The same seed always
// gives the same bytes.
//
//   gen_users <output directory> <number of users>
//     -> <dir>/RBBS/USERS.DEF  <dir>/SF/SFUSERS.DAT  <dir>/QLX/CONFIG.QLX
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/help.h"
#include "common/record.h"
#include "common/startup.h"
#include "users/userbase.h"

namespace {

using qlx::RbbsUserRecord;
using qlx::SpitfireUserRecord;

// std::mt19937's output is fixed by the standard; distributions are not,
// so only its raw numbers are used.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Gives 0 to n - 1. n must not be 0, as it is the divisor.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(engine_() % n); }
  // first sets the case of the opening letter, and the others are lower case. The word has at
  // least one letter whatever min says, and max must not be below min, because the unsigned
  // difference would wrap.
  std::string Word(size_t min, size_t max, char first) {
    std::string w(1, static_cast<char>(first + Below(26)));
    size_t n = min + Below(static_cast<uint32_t>(max - min + 1));
    while (w.size() < n) w.push_back(static_cast<char>('a' + Below(26)));
    return w;
  }
  // Pads with zeros on the left, so 7 in width 2 gives 07. The value must not be negative or have
  // more digits than width: the subtraction would wrap and ask for an impossibly long string. The
  // callers keep to this by bounding the draw, for example below 100 for width 2.
  std::string Digits(int value, int width) {
    std::string s = std::to_string(value);
    return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
  }

 private:
  std::mt19937 engine_;
};

// Fills the field with blanks first, so a short text leaves no old bytes behind it. A text longer
// than N is cut without notice, and neither a count byte nor a closing zero is stored.
template <size_t N>
void PutBlankPadded(qlx::Bytes<N>& field, const std::string& text) {
  field.fill(' ');
  for (size_t i = 0; i < N && i < text.size(); ++i) field[i] = static_cast<unsigned char>(text[i]);
}

template <size_t N>
void PutDigits(qlx::Bytes<N>& field, const std::string& digits) {
  PutBlankPadded(field, digits);
}

RbbsUserRecord MakeRbbs(Random& rnd, uint32_t i) {
  // RBBS pads every text with blanks, the bytes between fields too.
  RbbsUserRecord r = qlx::FromBytes<RbbsUserRecord>(std::string(sizeof(RbbsUserRecord), ' ').data());
  std::string name = rnd.Word(3, 9, 'A') + " " + rnd.Word(4, 12, 'A');
  // The index counts from 0, so the first such user is number 19, and the digits are appended
  // directly to the last name.
  if (i % 20 == 19) name += std::to_string(i);  // one in twenty fails the name test
  PutBlankPadded(r.Name, name);
  PutBlankPadded(r.Password, rnd.Word(6, 15, 'A'));
  // The draw runs from 0 to 299, so levels lie between -10 and 289 and the converters meet
  // negative ones as well.
  r.SecurityLevel = static_cast<int16_t>(rnd.Below(300)) - 10;
  PutBlankPadded(r.CityState, rnd.Word(4, 14, 'A') + ", " + rnd.Word(2, 2, 'A'));
  PutDigits(r.LastCallMonth, rnd.Digits(static_cast<int>(1 + rnd.Below(12)), 2));
  // The day is drawn without regard to the month, so a date such as 02-31 can occur.
  PutDigits(r.LastCallDay, rnd.Digits(static_cast<int>(1 + rnd.Below(31)), 2));
  PutDigits(r.LastCallYear, rnd.Digits(static_cast<int>(rnd.Below(100)), 2));
  PutDigits(r.LastCallHour, rnd.Digits(static_cast<int>(rnd.Below(24)), 2));
  PutDigits(r.LastCallMinute, rnd.Digits(static_cast<int>(rnd.Below(60)), 2));
  r.DateSeparator107 = '-';
  r.DateSeparator110 = '-';
  r.TimeSeparator116 = ':';
  r.Counter122 = static_cast<uint16_t>(rnd.Below(65536));
  r.Counter124 = static_cast<uint16_t>(rnd.Below(65536));
  r.Counter126 = static_cast<uint16_t>(rnd.Below(65536));
  return r;
}

// Begins with a zeroed record, unlike MakeRbbs with its blanks, so a field not set here stays
// zero.
SpitfireUserRecord MakeSpitfire(Random& rnd) {
  SpitfireUserRecord s = qlx::ZeroRecord<SpitfireUserRecord>();
  s.UserName.set(rnd.Word(3, 9, 'A') + " " + rnd.Word(4, 12, 'A'));
  s.Location.set(rnd.Word(4, 14, 'A') + ", " + rnd.Word(2, 2, 'A'));
  s.Password.set(rnd.Word(6, 20, 'a'));
  // The result has a fixed length of 11 characters, such as 042-0317 followed by three blanks.
  s.PhoneNumber.set(rnd.Digits(static_cast<int>(rnd.Below(1000)), 3) + "-" +
                    rnd.Digits(static_cast<int>(rnd.Below(10000)), 4) + "   ");
  s.Security = static_cast<int16_t>(rnd.Below(300)) - 10;
  // Values go up to 69999, a little past the 65535 that 16 bits can hold, so some users need the
  // wider field.
  s.Counter116 = static_cast<int32_t>(rnd.Below(70000));
  s.Counter120 = static_cast<int32_t>(rnd.Below(70000));
  s.Counter124 = static_cast<int32_t>(rnd.Below(1000000));
  s.Counter128 = static_cast<int32_t>(rnd.Below(1000000));
  s.Counter132 = static_cast<uint16_t>(rnd.Below(65536));
  s.Setting270 = static_cast<uint8_t>(rnd.Below(256));
  return s;
}

// Calls make once for each index from 0 and writes the records one after another with nothing
// between them. The callers name Record explicitly, which lets a lambda be converted to the
// function pointer.
template <class Record>
void WriteRecords(const std::filesystem::path& path, uint32_t count, Random& rnd,
                  Record (*make)(Random&, uint32_t)) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(1 << 16);
  out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  for (uint32_t i = 0; i < count; ++i) {
    char bytes[sizeof(Record)];
    qlx::ToBytes(make(rnd, i), bytes);
    out.write(bytes, sizeof bytes);
  }
  // The flush pushes out what is still buffered before the state is tested, so a failed open, an
  // earlier failed write and a failure on the last bytes all end the program with exit code 1.
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

constexpr const char* kUsage =
    "usage: gen_users <output directory> <number of users>\n"
    "Writes an RBBS-PC USERS.DEF and a Spitfire SFUSERS.DAT of that many users and an\n"
    "all-zero CONFIG.QLX into the folder (RBBS/, SF/, QLX/, and OUT/ for the converters).\n";

}  // namespace

int main(int argc, char** argv) {
  bench::AnswerHelp(argc, argv, kUsage);
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  // Text that does not start with a number is read as 0, and both user files then come out empty.
  const auto count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  for (const char* sub : {"RBBS", "SF", "QLX", "OUT"}) std::filesystem::create_directories(dir / sub);

  // One generator serves both files in turn, so SFUSERS.DAT depends on the draws made for
  // USERS.DEF: another count or a changed MakeRbbs alters its users too.
  Random rnd(19930305);
  WriteRecords<RbbsUserRecord>(dir / "RBBS" / "USERS.DEF", count, rnd, MakeRbbs);
  // The lambda only drops the index, which MakeSpitfire does not take. It must capture nothing, or
  // it could not become a function pointer.
  WriteRecords<SpitfireUserRecord>(dir / "SF" / "SFUSERS.DAT", count, rnd,
                                   [](Random& r, uint32_t) { return MakeSpitfire(r); });
  std::ofstream(dir / "QLX" / "CONFIG.QLX", std::ios::binary | std::ios::trunc)
      .write(std::string(qlx::kSystemConfigSize, '\0').data(), qlx::kSystemConfigSize);
  return 0;
}
