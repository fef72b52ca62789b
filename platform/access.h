// Whether this process may write into a file or directory.
#pragma once

#include <string_view>

namespace dos {

// True when the POSIX path names something this process may write to
// (for a directory: create entries in), as the kernel judges it.
bool IsWritable(std::string_view posix_path);

}  // namespace dos
