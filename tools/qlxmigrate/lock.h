// One qlxmigrate at a time on an installation: a run holds the lock from
// its check to its report, a restore from its checks to its end. The lock
// is QLXMIGRATE.LCK beside the system folder's configuration, held with an
// open-file-description lock (platform/lock_file.h) that the steps inherit,
// so that a step still running after qlxmigrate was killed keeps a restore
// out. The file names its holder, for whoever is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/lock_file.h"

namespace qlxmigrate {

inline constexpr const char* kLockName = "QLXMIGRATE.LCK";

// The lock file of the installation whose system folder is `system`.
std::string LockPath(const std::string& system);

struct Holder {
  int pid = 0;
  std::string command;        // "run" or "restore"
  std::string started;        // "2026-01-02 10:00:00"
  std::string plan;           // a run's
  std::string report_folder;  // empty: not made yet
};

// "qlxmigrate run (pid 1234, started ..., plan ..., report folder ...)",
// and whether that process has ended while a step of it still runs.
std::string Describe(const Holder& holder);

class InstallationLock {
 public:
  // Takes the lock of the installation; false with the refusal for the
  // operator, which names the holder.
  bool Take(const std::string& system, const Holder& me, std::string& refusal);
  // Names the holder anew (the report folder once it is made).
  void Tell(const Holder& me);
  bool held() const { return file_.held(); }
  // Removes the lock file and lets the lock go; with `system_time`, the
  // system folder then gets that time back (the lock file's coming and
  // going changed it), for a holder that changed nothing else there or
  // put back what it had.
  void Release(std::optional<int64_t> system_time = std::nullopt);

 private:
  dos::LockFile file_;
  std::string system_;
};

// Who holds the installation's lock now; nullopt when nobody does.
std::optional<Holder> CurrentHolder(const std::string& system);

}  // namespace qlxmigrate
