// The benchmark generators' answer to -h and --help: the usage on standard
// output, exit code 0, nothing written. Any argument that asks is taken as
// the question, so that no generator writes into a folder named --help.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace bench {

inline void AnswerHelp(int argc, char** argv, std::string_view usage) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::cout << usage << std::flush;
      std::exit(0);
    }
  }
}

}  // namespace bench
