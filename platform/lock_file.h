// One holder at a time: a lock file that a tool takes before it changes
// something many programs could change at once (an installation), with a
// text in it naming the holder for whoever is refused.
//
// The lock is a write lock on the whole file, an open-file-description
// lock as DOS sharing uses. It goes with the open file, and the programs
// this process starts inherit that file (it is the one descriptor opened
// without close-on-exec): so it is held until the last of them has ended,
// also when this process was killed meanwhile and a step it started still
// writes.
#pragma once

#include <string>
#include <string_view>

namespace dos {

class LockFile {
 public:
  enum class Outcome {
    kTaken,
    kHeld,    // another process holds it
    kFailed,  // it cannot be made or opened (`error` says why)
  };
  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock at the path, making the file where there is none; never
  // waits. A link at the path is refused (kFailed).
  Outcome Take(const std::string& posix_path, std::string& error);
  // Whether Take made the file (it was not there).
  bool made() const { return made_; }
  bool held() const { return fd_ >= 0; }
  // Replaces the file's text: who holds the lock.
  bool SetHolder(std::string_view text, std::string& error);
  // Removes the file and lets the lock go. A taker that opened the file
  // before it went finds it gone once it holds the lock, and makes a new
  // one: two holders never meet.
  void Release();

 private:
  int fd_ = -1;
  std::string path_;
  bool made_ = false;
};

// Whether some process holds the lock at the path now (false where there is
// no lock file).
bool LockFileHeld(const std::string& posix_path);

// This process's id, and whether a process of that id is still running.
int ProcessId();
bool ProcessRunning(int pid);

}  // namespace dos
