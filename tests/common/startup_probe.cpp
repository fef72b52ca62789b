// Runs the common start-up and prints what it found, for the end-to-end
// tests of the start-up itself.
#include "common/config.h"
#include "common/program.h"
#include "common/startup.h"
#include "platform/console.h"

namespace {

int Probe() {
  dos::ConsoleWriteLine("SystemPath=" + qlx::SystemPath);
  dos::ConsoleWriteLine("NodeNumber=" + std::to_string(qlx::NodeNumber));
  dos::ConsoleWriteLine("VersionText=" + qlx::VersionText());
  dos::ConsoleWriteLine("FileBasePath=" + qlx::FileBasePath());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"startup_probe", {}}, Probe); }
