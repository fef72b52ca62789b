// A run's journal: manifest.json in its report folder. Before a step
// starts it names every file the step may create, replace or extend, each
// with its state before the run (absent, or the content of its backup in
// backup/), and every folder the step may create; after the step, what
// each of them holds then. It is replaced whole at each change (a new
// file, synced, renamed over it, the folder synced), so that whenever the
// run is stopped, the report folder tells a restore all it needs to undo
// it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/qlxmigrate/content.h"

namespace qlxmigrate {

inline constexpr const char* kManifest = "manifest.json";
// The manifest of an earlier qlxmigrate, which no restore reads any more.
inline constexpr const char* kOldManifest = "manifest.txt";
// Far more than a journal of any board's migration (some thousand files).
inline constexpr uint64_t kMaxManifestBytes = uint64_t{64} << 20;

struct JournalFile {
  std::string path;
  std::optional<Content> before;  // nullopt: there was none before the run
  bool foreseen = true;           // named before the step; else found made after it
  bool after_known = false;       // the step ended and what it left is recorded
  std::optional<Content> after;   // nullopt: there is none after the step
};

enum class StepState {
  kRunning,  // journaled, started: what it wrote is not known
  kEnded,    // it ended, and what its files hold now is recorded
};

struct JournalStep {
  size_t number = 0;
  std::string program;
  std::string command;
  StepState state = StepState::kRunning;
  int exit_code = -1;  // when ended; 128 + the signal that ended it
  int signal = 0;
  int passed_on = 0;  // the signal qlxmigrate got and passed on to it, 0 for none
  std::vector<JournalFile> files;
  std::vector<std::string> new_folders;  // none of them there before the run
};

// The state of the run as a whole.
inline constexpr const char* kChecking = "checking";     // the installation not yet locked or checked
inline constexpr const char* kBackingUp = "backing up";  // no step journaled yet
inline constexpr const char* kRunning = "running";
inline constexpr const char* kFinished = "finished";
inline constexpr const char* kFailed = "failed";
inline constexpr const char* kInterrupted = "interrupted";  // by a signal qlxmigrate got

inline constexpr const char* kRestoreStarted = "started";
inline constexpr const char* kRestoreDone = "done";

struct Journal {
  int pid = 0;
  std::string started;  // "2026-01-02 10:00:00", local time
  int64_t started_ns = 0;  // since 1970, UTC: runs in order
  std::string plan;
  std::string report_folder;
  // The installation: its system folder, every folder a step writes below
  // (the system folder and the base folders) and its lock file.
  std::string system;
  std::vector<std::string> folders;
  std::string lock;
  // Every folder of the installation with its time before the run.
  std::vector<std::pair<std::string, int64_t>> folder_times;
  std::string state = kChecking;
  size_t step_count = 0;
  std::string result;  // as report.json says it, once the run ended
  std::vector<JournalStep> steps;
  // A restore of the run: started (and not ended) or done.
  std::string restore_state;
  std::string restored_at;
  int restored_by = 0;
};

// Writes the journal into the report folder, replacing the one there as a
// whole; false with the reason.
bool SaveJournal(const std::filesystem::path& report, const Journal& journal, std::string& error);

// Reads a report folder's journal: false with the reason when manifest.json
// is a link or no regular file, larger than kMaxManifestBytes, or no
// journal of a run.
bool LoadJournal(const std::filesystem::path& report, Journal& journal, std::string& error);

// The step the run stopped at or is in (the last journaled), null if none.
const JournalStep* LastStep(const Journal& journal);

}  // namespace qlxmigrate
