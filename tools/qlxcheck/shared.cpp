#include <filesystem>
#include <iostream>
#include <system_error>

#include "common/config.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/installation.h"

namespace qlxcheck {

using qlx::records::DirectoryState;
using qlx::records::ResolveDirectory;

std::string Shown(std::string_view dos_path) {
  std::string posix = qlx::records::PosixPath(dos_path);
  return posix.empty() ? std::string(dos_path) : posix;
}

bool FileThere(std::string_view dos_path) {
  std::string posix = qlx::records::PosixPath(dos_path);
  std::error_code ec;
  return !posix.empty() && std::filesystem::is_regular_file(posix, ec);
}

bool OpenRecords(qlx::records::RecordStream& in, const std::string& file, Findings& findings) {
  std::string error;
  if (!in.Open(file, error)) {
    findings.Error(file, std::nullopt, "cannot be read: " + error);
    return false;
  }
  if (in.extra_bytes() != 0)
    findings.Error(file, in.whole_records(), "torn last record: not a whole number of records",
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
    unreadable = true;
    return false;
  }
  findings.Error(installation.config_posix, 0, std::string(field) + " names no existing directory",
                 {{field, Cp437(text)}, {"Linux", d.posix.empty() ? Json(nullptr) : Json(d.posix)}});
  return false;
}

}  // namespace

BaseDirectories CheckConfiguration(const qlx::records::Installation& installation, Findings& findings) {
  const qlx::ConfigRecord& c = installation.config;
  BaseDirectories bases;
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
