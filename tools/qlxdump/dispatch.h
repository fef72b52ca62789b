// A path named on the command line: a file shown by its kind (told by its
// name, or by --type), a folder as the summary of every file in it whose
// kind its name tells.
#pragma once

#include <string>

#include "tools/qlxdump/file_dump.h"
#include "tools/qlxdump/options.h"
#include "tools/qlxdump/writer.h"

namespace qlxdump {

Outcome DumpPath(const std::string& path, const Options& options, Writer& writer);

}  // namespace qlxdump
