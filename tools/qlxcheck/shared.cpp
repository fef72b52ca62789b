/*
 * Common ground of the checks: turns DOS paths into the names shown in findings, opens record
 * files, and settles which of the four configured directories can be checked at all.
 * CheckConfiguration has to come first, since its result decides which base checks run. Those test
 * for a file with FileThere and read it through OpenRecords. Trouble takes one of three ways out:
 * a finding, the unreadable flag, or an exception that ends the whole run.
 */
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "common/config.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/installation.h"

namespace qlxcheck {

namespace fs = std::filesystem;
using qlx::records::DirectoryState;
using qlx::records::ResolveDirectory;

namespace {

const char* WhatItIs(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a directory";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::character:
      return "a character device";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::socket:
      return "a socket";
    default:
      return "not a regular file";
  }
}

}  // namespace

std::string Shown(std::string_view dos_path) {
  std::string posix = qlx::records::PosixPath(dos_path);
  return posix.empty() ? std::string(dos_path) : posix;
}

// False covers both a missing path and a status that could not be had; the error code itself is
// not looked at. Links are followed, so a link to a regular file passes.
bool RegularFile(const std::string& posix) {
  std::error_code ec;
  const fs::file_status status = fs::status(posix, ec);
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none) return false;
  if (status.type() == fs::file_type::regular) return true;
  // A FIFO would hold the check for ever, a device feed it without end.
  throw std::runtime_error(posix + ": " + WhatItIs(status.type()) +
                           ", not a regular file: qlxcheck reads only regular files");
}

bool FileThere(std::string_view dos_path) {
  std::string posix = qlx::records::PosixPath(dos_path);
  return !posix.empty() && RegularFile(posix);
}

bool OpenRecords(qlx::records::RecordStream& in, const std::string& file, Findings& findings) {
  // Called for its exception alone: a missing file goes on to Open, whose error becomes the
  // finding.
  RegularFile(file);
  std::string error;
  if (!in.Open(file, error)) {
    findings.Add(kind::kUnreadable, file, std::nullopt, Json::object(), "cannot be read: " + error);
    return false;
  }
  // A torn tail is reported, but the whole records are still read. With records of 100 bytes, a
  // file of 250 gives the finding at record 2, counted from 0, with 50 bytes left over.
  if (in.extra_bytes() != 0)
    findings.Add(kind::kTornRecord, file, in.whole_records(),
                 {{"Bytes", in.bytes()},
                  {"RecordSize", in.record_size()},
                  {"BytesAfterLastWholeRecord", in.extra_bytes()}});
  return true;
}

namespace {

bool CheckDirectory(const qlx::records::Installation& installation, const char* field,
                    const std::string& text, Findings& findings, bool& unreadable) {
  DirectoryState d = ResolveDirectory(text);
  if (d.exists) return true;
  // Whether it exists is not known on this machine until the drive is mapped.
  if (d.drive_unmapped) {
    std::cerr << "qlxcheck: cannot read the installation: " << field << " " << Cp437(text).get<std::string>()
              << " of " << installation.config_posix << ": " << d.where << "\n";
    // No finding is added, since nothing is known to be wrong: the flag makes main return 2 after
    // the other bases are checked.
    unreadable = true;
    return false;
  }
  Json fields = {{field, Cp437(text)}, {"Linux", nullptr}};
  if (!d.posix.empty()) PutName(fields, "Linux", "LinuxBytes", d.posix);
  findings.Add(kind::kNoDirectory, installation.config_posix, 0, std::move(fields),
               std::string(field) + " names no existing directory");
  return false;
}

}  // namespace

BaseDirectories CheckConfiguration(const qlx::records::Installation& installation, Findings& findings) {
  const qlx::ConfigRecord& c = installation.config;
  BaseDirectories bases;
  // CheckDirectory only ever sets the flag, so a drive found unmapped here is not forgotten by the
  // later calls.
  bases.menus = CheckDirectory(installation, "MenuPath", qlx::MenuPath(c), findings, bases.unreadable);
  bases.messages =
      CheckDirectory(installation, "MessagePath", qlx::MessagePath(c), findings, bases.unreadable);
  bases.files =
      CheckDirectory(installation, "FileBasePath", qlx::FileBasePath(c), findings, bases.unreadable);
  bases.users =
      CheckDirectory(installation, "UserBasePath", qlx::UserBasePath(c), findings, bases.unreadable);
  return bases;
}

}  // namespace qlxcheck
