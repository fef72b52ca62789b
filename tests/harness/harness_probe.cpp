// A stand-in program for the harness's own tests. It performs its
// arguments in order:
//   out=TEXT   write TEXT and a line end to stdout
//   err=TEXT   write TEXT and a line end to stderr
//   args       write every argument, one per line, in brackets
//   env        write the whole environment, sorted, one entry per line
//   cwd        write the current directory
//   stdin      copy stdin to stdout up to its end
//   big=N      write N bytes to stdout and N to stderr, alternating blocks
//   sleep=S    sleep S seconds
//   signal=N   raise signal N
//   append=P   append a byte to the file P (relative to the cwd)
//   touch=P    set the modification time of the file P to now
//   exit=N     end with exit code N
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto eq = arg.find('=');
    std::string_view verb = arg.substr(0, eq);
    std::string value(eq == std::string_view::npos ? "" : arg.substr(eq + 1));
    if (verb == "out") {
      std::cout << value << '\n' << std::flush;
    } else if (verb == "err") {
      std::cerr << value << '\n' << std::flush;
    } else if (verb == "args") {
      for (int j = 1; j < argc; ++j) std::cout << '[' << argv[j] << "]\n";
    } else if (verb == "env") {
      std::vector<std::string> entries;
      for (char** e = environ; *e; ++e) entries.emplace_back(*e);
      std::sort(entries.begin(), entries.end());
      for (const auto& e : entries) std::cout << e << '\n';
    } else if (verb == "cwd") {
      char buffer[4096];
      std::cout << (getcwd(buffer, sizeof buffer) ? buffer : "?") << '\n';
    } else if (verb == "stdin") {
      std::copy(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>(),
                std::ostreambuf_iterator<char>(std::cout));
      std::cout.flush();
    } else if (verb == "big") {
      const std::string block(4096, 'x');
      for (long left = std::atol(value.c_str()); left > 0; left -= 4096) {
        size_t n = static_cast<size_t>(std::min<long>(left, 4096));
        std::cout.write(block.data(), static_cast<std::streamsize>(n));
        std::cerr.write(block.data(), static_cast<std::streamsize>(n));
      }
      std::cout.flush();
    } else if (verb == "sleep") {
      sleep(static_cast<unsigned>(std::atoi(value.c_str())));
    } else if (verb == "signal") {
      std::raise(std::atoi(value.c_str()));
    } else if (verb == "append") {
      int fd = open(value.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0666);
      if (fd < 0 || write(fd, "x", 1) != 1) return 2;
      close(fd);
    } else if (verb == "touch") {
      if (utimensat(AT_FDCWD, value.c_str(), nullptr, 0) != 0) return 2;
    } else if (verb == "exit") {
      std::cout.flush();
      return std::atoi(value.c_str());
    }
  }
  return 0;
}
