// NEBROFT: as PAXTILE, for areas whose files are offline: a listed file
// that is not in the directory still gets its record, with size 0 and the
// date of the run.
#include "common/program.h"
#include "filelists/list_programs.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "Format...",
    "NEBROFT <FBBSPATH> <File Area Number 1-400> [<descrip start (def 14)>]",
};

int Main() {
  return ConvertFilesBbs({
      .banner = "FILES.BBS (Offline Files) to FILEXXX.BBS Converter for Quilex V",
      .usage = kUsage,
      .keep_missing = true,
  });
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"nebroft", kUsage}, Main); }
