// PAXTILE: the FILES.BBS of one directory becomes the file list of one file
// area; lines whose file is not in the directory are left out.
#include "common/program.h"
#include "filelists/list_programs.h"

namespace {

using namespace qlx;

constexpr std::string_view kUsage[] = {
    "Format...",
    "PAXTILE <FBBSPATH> <File Area Number 1-400> [<descrip start (def 14)>]",
};

int Main() {
  return ConvertFilesBbs({
      .banner = "FILES.BBS to FILEXXX.BBS Converter for Quilex V",
      .usage = kUsage,
      .keep_missing = false,
  });
}

}  // namespace

int main(int argc, char** argv) { qlx::RunProgram(argc, argv, {"paxtile", kUsage}, Main); }
