/*
 * Takes and gives back the lock that keeps a second qlxmigrate off an installation, and tells a
 * refused one who holds it. Take gets the lock through dos::LockFile and then has Tell write the
 * holder as one line of JSON. Since lock and name come apart in time, a reader goes through
 * NamedHolder, which repeats ReadHolder until a process id appears.
 */
#include "tools/qlxmigrate/lock.h"

#include "platform/durable.h"
#include "platform/system.h"
#include "platform/whole_file.h"
#include "tools/qlxmigrate/report.h"

namespace qlxmigrate {

namespace {

constexpr uint64_t kMaxHolderBytes = 65536;

std::string HolderText(const Holder& h) {
  Json j = {{"pid", h.pid}, {"command", h.command}, {"started", h.started}};
  PutName(j, "plan", h.plan);
  PutName(j, "report_folder", h.report_folder);
  // Without the replace handler, dump throws on bytes that are not UTF-8, which a Linux path may
  // hold.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// The holder as its file names it; nullopt while it has not (yet) said.
std::optional<Holder> ReadHolder(const std::string& path) {
  std::string text, error;
  if (!dos::ReadWholeRegularFile(path, kMaxHolderBytes, text, error)) return std::nullopt;
  // With exceptions off, broken or half-written text parses to a discarded value, which is no
  // object and so counts as not yet named.
  const Json j = Json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  Holder h;
  // A missing key gives the default, but one of the wrong type, such as a pid written as text,
  // throws.
  try {
    h.pid = j.value("pid", 0);
    h.command = j.value("command", "");
    h.started = j.value("started", "");
    h.plan = j.value("plan", "");
    h.report_folder = j.value("report_folder", "");
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  return h;
}

// A holder that has just taken the lock names itself a moment later: a
// refused one waits that moment for the name.
Holder NamedHolder(const std::string& path) {
  // After 50 reads without a name it gives up with pid 0, which Describe words as an unnamed
  // holder.
  for (int tries = 0; tries < 50; ++tries) {
    if (std::optional<Holder> h = ReadHolder(path); h && h->pid != 0) return *h;
    dos::Delay(20);
  }
  return Holder();
}

}  // namespace

std::string LockPath(const std::string& system) { return system + "/" + kLockName; }

std::string Describe(const Holder& h) {
  if (h.pid == 0) return "another qlxmigrate (it does not say which)";
  std::string text = "qlxmigrate " + h.command + " (pid " + std::to_string(h.pid);
  if (!h.started.empty()) text += ", started " + h.started;
  if (!h.plan.empty()) text += ", plan " + h.plan;
  text += h.report_folder.empty() ? ", report folder not made yet" : ", report folder " + h.report_folder;
  text += ")";
  if (!dos::ProcessRunning(h.pid)) text += "; that process has ended, but a step it started still runs";
  return text;
}

bool InstallationLock::Take(const std::string& system, const Holder& me, std::string& refusal) {
  const std::string path = LockPath(system);
  system_ = system;
  std::string error;
  switch (file_.Take(path, error)) {
    case dos::LockFile::Outcome::kTaken:
      Tell(me);
      return true;
    case dos::LockFile::Outcome::kHeld:
      refusal = "the installation " + system + " is in use by " + Describe(NamedHolder(path));
      return false;
    case dos::LockFile::Outcome::kFailed:
      break;
  }
  refusal = "the installation " + system + " cannot be locked: " + error;
  return false;
}

// The lock file has to go first, since removing it changes the folder's time and would undo a time
// set before. When the lock is not held, nothing is touched.
void InstallationLock::Release(std::optional<int64_t> system_time) {
  if (!file_.held()) return;
  file_.Release();
  std::string error;
  if (system_time) dos::SetModificationTime(system_, *system_time, error);
}

void InstallationLock::Tell(const Holder& me) {
  std::string error;
  // A failed write is passed over: the lock still holds, it only stays without a name.
  file_.SetHolder(HolderText(me), error);
}

std::optional<Holder> CurrentHolder(const std::string& system) {
  const std::string path = LockPath(system);
  if (!dos::LockFileHeld(path)) return std::nullopt;
  return NamedHolder(path);
}

}  // namespace qlxmigrate
