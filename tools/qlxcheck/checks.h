// The checks of one installation, one base each. Each reads its files as
// streams and reports what it finds; none stops the others.
#pragma once

#include "tools/qlxcheck/findings.h"
#include "tools/records/installation.h"
#include "tools/records/streams.h"

namespace qlxcheck {

// The four directories of the configuration; false for those missing.
// `unreadable` where one is on a drive that no QLX_DRIVE_ variable maps
// (said on standard error): the installation cannot be read here.
struct BaseDirectories {
  bool users = false, files = false, messages = false, menus = false;
  bool unreadable = false;
};
BaseDirectories CheckConfiguration(const qlx::records::Installation& installation, Findings& findings);

// Each names the files through the installation's configuration.
using qlx::records::Installation;
void CheckUserBase(const Installation& installation, Findings& findings);
void CheckFileBase(const Installation& installation, Findings& findings);
void CheckMessageBase(const Installation& installation, Findings& findings);
void CheckMenus(const Installation& installation, Findings& findings);

// Shared by the checks: the Linux path of a DOS path for the reports, and
// whether a file of that DOS path exists.
std::string Shown(std::string_view dos_path);
bool FileThere(std::string_view dos_path);

// Whether a file of that Linux path exists. Anything there but a regular
// file (a FIFO, a device, a link to one, a directory) ends the check: it
// throws std::runtime_error naming the path and what it is. FileThere and
// OpenRecords ask it first.
bool RegularFile(const std::string& posix);

// Opens a record file, reporting a file that cannot be read (false) and a
// torn last record, which the BBS would read out of the bytes of two.
bool OpenRecords(qlx::records::RecordStream& in, const std::string& file, Findings& findings);

}  // namespace qlxcheck
