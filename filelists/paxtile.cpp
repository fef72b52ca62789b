// PAXTILE: the FILES.BBS of one directory becomes the file list of one file
// area; lines whose file is not in the directory are left out.
#include "common/program.h"
#include "filelists/converter.h"

namespace {

int Main() {
  return qlx::ConvertFilesBbs({
      .banner = "FILES.BBS to FILEXXX.BBS Converter for Quilex V",
      .usage_line = "PAXTILE <FBBSPATH> <File Area Number 1-400> [<descrip start (def 14)>]",
      .keep_missing = false,
  });
}

}  // namespace

int main(int argc, char** argv) { return qlx::RunProgram(argc, argv, Main); }
