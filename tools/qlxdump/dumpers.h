// The dumpers: each reads one kind of file as a stream and describes its
// items to the FileDump, which selects, counts and writes them. Each
// returns how the file's dump ended.
#pragma once

#include <string>

#include "tools/qlxdump/file_dump.h"

namespace qlxdump {

// Files of fixed-size records that stand alone: the user bases, the area
// tables, file lists, menus and the sources' record files.
Outcome DumpRecordFile(FileDump& dump);
// LASTCOMB.BBS, shown by its size.
Outcome DumpLastComb(FileDump& dump);
// CONFIG.QLX: the fields the converters read, each directory with where it
// leads here.
Outcome DumpConfig(FileDump& dump);
// A Quilex message area by its header file MSGHnnn.BBS; its texts in
// MSGTnnn.BBS beside it.
Outcome DumpMessageArea(FileDump& dump, const std::string& number);
// A Hudson base by its MSGHDR.BBS; its texts in MSGTXT.BBS beside it.
Outcome DumpHudson(FileDump& dump);
// The text sources, line by line.
Outcome DumpLines(FileDump& dump);

}  // namespace qlxdump
