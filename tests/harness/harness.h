// End-to-end test harness: a fresh directory tree per test, a CONFIG.QLX
// built from named fields, a program run as a child process, and readers
// for the records it wrote.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

using Bytes = std::string;  // raw file contents, byte for byte

// A fresh temporary directory, removed with everything in it when the
// object goes away (unless QLX_KEEP_TEMP is set in the test's environment).
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }   // POSIX, no trailing '/'
  std::string path(std::string_view relative) const;  // root + "/" + relative

  void MakeDir(std::string_view relative);                    // with parents
  void Write(std::string_view relative, const Bytes& bytes);  // makes parents
  Bytes Read(std::string_view relative) const;                // fails the test if missing
  bool Exists(std::string_view relative) const;
  uint64_t Size(std::string_view relative) const;
  std::vector<std::string> List(std::string_view relative = "") const;  // sorted names
  void SetReadOnly(std::string_view relative);                          // clears every write permission bit
  void SetMtime(std::string_view relative, int year, int month, int day, int hour = 12, int minute = 0,
                int second = 0);  // local time

  // Every regular file below the root (or below the relative directory) with
  // its bytes and modification time (ns), keyed by its path relative to the
  // root, to prove after a run that the sources were not touched.
  std::map<std::string, std::pair<Bytes, int64_t>> Snapshot(std::string_view relative = "") const;

 private:
  std::string root_;
};

// The 6144-byte CONFIG.QLX with the fields the programs read.
struct Config {
  std::string version_text = "1.00";
  std::string menu_path;  // each stored as given (add the backslash yourself)
  std::string message_path;
  std::string file_base_path;
  std::string user_base_path;
  bool snow_check = false;
  uint8_t default_user_flags[4] = {0, 0, 0, 0};
  uint16_t default_ext30 = 0;
  uint16_t default_ext60 = 0;
  uint8_t default_ext105[5] = {0, 0, 0, 0, 0};
  size_t size = 6144;  // write a shorter or longer file for the error cases
  // The record: every field at its offset, every other byte 0. A text longer
  // than its field keeps the characters that fit (VersionText: 207).
  Bytes Encode() const;
};

struct RunResult {
  int exit_code = -1;  // -1 when killed by a signal
  int signal = 0;
  bool timed_out = false;
  std::string out;  // stdout, as written (UTF-8)
  std::string err;  // stderr
};
// Prints the exit status and both outputs: EXPECT_EQ(r.exit_code, 0) << r;
std::ostream& operator<<(std::ostream& os, const RunResult& r);

struct RunOptions {
  std::string cwd;                         // POSIX; default: the tree's root
  std::map<std::string, std::string> env;  // the whole environment (plus PATH)
  std::string stdin_text;                  // fed to stdin, then closed
  int timeout_seconds = 30;
};

// The path of a built program (build/bin/<name>).
std::string ProgramPath(std::string_view name);

// Runs a program with the arguments, environment, cwd and stdin given. A
// program without a '/' is a built program's name (ProgramPath). A program
// that cannot be started, or that reports a sanitizer finding on stderr,
// fails the test. On a timeout the program is killed (SIGKILL) and the
// result has timed_out set.
RunResult Run(std::string_view program, const std::vector<std::string>& args, const RunOptions& options);

// A prepared installation: a tree with QLX pointing at <root>/QLX (which
// holds CONFIG.QLX) and the four base folders below it, each configured with
// its trailing backslash:
//   <root>/QLX/MENUS/  <root>/QLX/MSGS/  <root>/QLX/FILES/  <root>/QLX/USERS/
// The folders themselves are made unless the test clears make_dirs.
class Installation {
 public:
  explicit Installation(bool make_dirs = true);
  TempTree tree;
  Config config;
  std::string system_dir() const;  // <root>/QLX, POSIX
  void WriteConfig();              // writes config into QLX/CONFIG.QLX
  RunOptions Options() const;      // QLX set, cwd the tree's root
  // Writes the configuration and runs a program with Options(). Every file
  // of the tree that is no target (targets: what lies in the configured
  // base folders, and the system folder's FILEPATH.QLX, FILES.QLX,
  // MESSAGES.QLX and user base files) must keep its bytes and
  // modification time through the run, or the test fails.
  RunResult Run(std::string_view program, const std::vector<std::string>& args,
                std::string_view stdin_text = "");
  // Cleared by a test whose run is meant to change a source.
  bool check_sources = true;

  // The tree's files that a run must leave alone, each with its size, a
  // digest of its bytes and its modification time (ns).
  struct SourceState {
    uint64_t size = 0;
    uint64_t digest = 0;
    int64_t mtime_ns = 0;
  };
  std::map<std::string, SourceState> SourceSnapshot() const;
};

// True where permission bits do not stop this process (root, or a file
// system that ignores them): tests that need a read-only file or directory
// to refuse a write skip themselves then.
bool PermissionsBypassed();

// Little-endian readers over a record's bytes; reading past the end fails
// the test and gives 0.
uint8_t U8(const Bytes& b, size_t offset);
uint16_t U16(const Bytes& b, size_t offset);
uint32_t U32(const Bytes& b, size_t offset);
int16_t I16(const Bytes& b, size_t offset);
int32_t I32(const Bytes& b, size_t offset);
std::string CountedText(const Bytes& b, size_t offset);  // the characters its length announces

// Splits a file into records of the size; fails the test if the file is not
// a whole number of them.
std::vector<Bytes> Records(const Bytes& file, size_t record_size);

// Little-endian writers for building sources; they grow the bytes with
// zeros where the field lies beyond the end.
void PutU8(Bytes& b, size_t offset, uint8_t v);
void PutU16(Bytes& b, size_t offset, uint16_t v);
void PutU32(Bytes& b, size_t offset, uint32_t v);
void PutText(Bytes& b, size_t offset, std::string_view text);    // counted text
void PutChars(Bytes& b, size_t offset, std::string_view chars);  // plain bytes

// "\xFE " in UTF-8 ("■ "), for expected console lines.
inline constexpr std::string_view kBullet = "\u25A0 ";

// Packed date (day and month from 0) of today's local date, and of a date.
uint16_t PackedToday();
uint16_t Packed(int year, int month, int day);

}  // namespace harness
