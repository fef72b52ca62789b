// What the robustness tests share: sources of the sizes they need, a folder
// that refuses writes even to root, a lock held the way another program
// holds a file, and the check that every message header points at whole
// text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace robustness {

using harness::Bytes;

// An RBBS user file of `count` valid users.
Bytes RbbsUsers(int count);

// A Hudson base of `count` messages on boards 1 to 3, `blocks` text blocks
// each, written as DIR/MSGHDR.BBS and DIR/MSGTXT.BBS.
void WriteHudsonBase(harness::TempTree& tree, const std::string& dir, int count, int blocks);

// A master directory line of the fixed columns.
std::string MasterLine(const std::string& name, int size, const std::string& description, int category);

// Makes a folder refuse new entries and writes, to root as well: the
// immutable attribute where the file system has it (ext4, tmpfs, xfs),
// else the permission bits where they count. Undone on destruction.
class ReadOnlyFolder {
 public:
  ReadOnlyFolder(harness::TempTree& tree, const std::string& relative);
  ~ReadOnlyFolder();
  bool ok() const { return how_ != kNone; }  // false: nothing stops root here

 private:
  enum How { kNone, kImmutable, kPermissions } how_ = kNone;
  std::string path_;
};

// Holds a whole file with a write lock, as another program that opened it
// exclusively does (an open-file-description lock, seen by every process).
class HeldFile {
 public:
  explicit HeldFile(const std::string& posix_path);
  ~HeldFile() { Release(); }
  bool ok() const { return fd_ >= 0; }
  void Release();

 private:
  int fd_ = -1;
};

// Starts a program whose stdout nobody reads, so that it stops mid-run
// once the pipe is full, waits until `watched` (a POSIX path) has stopped
// growing, then sends the signal and reaps it. Returns the wait status.
int RunUntilStalledThenSignal(const std::string& program, const std::vector<std::string>& args,
                              const harness::RunOptions& options, const std::string& watched, int signal);

// Starts a program whose stdout goes nowhere, so that it runs at full
// speed, and kills it (SIGKILL) as soon as `watched` (a POSIX path) holds
// `size` bytes, in the middle of a write as a rule. Returns the wait
// status: killed, or exited when the file never grew that far.
int RunAndKillWhenGrown(const std::string& program, const std::vector<std::string>& args,
                        const harness::RunOptions& options, const std::string& watched, uint64_t size);

// Checks a Quilex message area (header file and text file): whole header
// records, each pointing at text that lies within the text file, behind
// the text of the header before, and ends with its 0 byte. Returns the
// number of headers. From `first` on only, when those before were checked.
size_t CheckArea(const Bytes& headers, const Bytes& text, size_t first = 0);

}  // namespace robustness
