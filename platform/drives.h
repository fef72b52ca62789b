// The drive letters of DOS paths and the Linux folders they stand for.
//
// A converter takes its map from the environment it was started with
// (QLX_DRIVE_A ... QLX_DRIVE_Z). A tool that asks where another
// installation's paths lead builds a map of its own and passes it: nothing
// is set in the process to ask.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

class DriveMap {
 public:
  // The map of this process's environment, read now.
  static DriveMap FromEnvironment();

  // `letter` in either case; an empty folder leaves the drive unmapped. A
  // final separator is dropped ("/srv/bbs/" maps what "/srv/bbs" does).
  void Map(char letter, std::string_view folder);
  // Empty when the drive is not mapped (also for a character that is no
  // letter).
  const std::string& Folder(char letter) const;
  // The mapped drives, A to Z, upper case.
  std::vector<std::pair<char, std::string>> Mapped() const;

  bool operator==(const DriveMap&) const = default;

 private:
  std::array<std::string, 26> folders_;
};

// The drive letter of a DOS path, upper case ("c:\RA" gives 'C'), or 0.
char DriveLetter(std::string_view path);

// The variable that maps a drive: "QLX_DRIVE_C".
std::string DriveVariable(char letter);

}  // namespace dos
