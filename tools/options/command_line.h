// The command line of every tool, through CLI11 with one voice: --version
// as the converters give it, and each complaint one line on standard error
// that begins with the tool's name and says which word is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

namespace qlx::tools {

// Names the tool and gives it --version; before its options are added.
void SetUpCommandLine(CLI::App& app, std::string_view name);

// Parses the command line: nothing when the tool goes on, else its exit
// code (0 after --help or --version, 2 after a complaint).
std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv);

// The complaint about a command line that CLI11 refused, without the
// tool's name: what is wrong, and where the help is.
std::string Complaint(const CLI::App& app, const CLI::Error& error);

}  // namespace qlx::tools
