/*
 * Asks access() for write permission; any failure, even a missing path, gives false.
 */
#include "platform/access.h"

#include <unistd.h>
#include <string>

namespace dos {

bool IsWritable(std::string_view posix_path) { return ::access(std::string(posix_path).c_str(), W_OK) == 0; }

}  // namespace dos
