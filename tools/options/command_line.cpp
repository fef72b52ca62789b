#include "tools/options/command_line.h"

#include <iostream>
#include <vector>

#include "common/program.h"

namespace qlx::tools {
namespace {

// "plan, check, run or restore".
std::string SubcommandNames(const CLI::App& app) {
  std::vector<const CLI::App*> all = app.get_subcommands([](const CLI::App*) { return true; });
  std::string names;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) names += i + 1 == all.size() ? " or " : ", ";
    names += all[i]->get_name();
  }
  return names;
}

// CLI11 words its errors as sentences; after the tool's name they go on
// in small letters ("the following argument ..."), but a name in capitals
// ("PLAN is required") stays as it is.
std::string AsClause(std::string text) {
  if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z')
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

bool IsRequiredError(const CLI::Error& error) {
  return dynamic_cast<const CLI::RequiredError*>(&error) != nullptr;
}

// The first word that nothing took, named in the complaint: also where
// something required is missing, as CLI11 then reports the missing part
// ("A subcommand is required") whatever was typed instead.
std::optional<std::string> LeftOverWord(const CLI::App& app, const CLI::Error& error) {
  if (!IsRequiredError(error) && dynamic_cast<const CLI::ExtrasError*>(&error) == nullptr)
    return std::nullopt;
  std::vector<std::string> left = app.remaining(true);
  if (left.empty()) return std::nullopt;
  return left.front();
}

}  // namespace

void SetUpCommandLine(CLI::App& app, std::string_view name) {
  app.name(std::string(name));
  app.set_version_flag("--version", VersionLine(name));
}

std::string Complaint(const CLI::App& app, const CLI::Error& error) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  const bool offers_subcommands = !SubcommandNames(app).empty();
  std::string what;
  if (std::optional<std::string> word = LeftOverWord(app, error)) {
    if (word->starts_with("-")) what = "unknown option \"" + *word + "\"";
    else if (offers_subcommands && chosen.empty())
      what = "unknown subcommand \"" + *word + "\" (" + SubcommandNames(app) + ")";
    else what = "unexpected argument \"" + *word + "\"";
  } else if (offers_subcommands && chosen.empty() && IsRequiredError(error)) {
    what = "a subcommand is required (" + SubcommandNames(app) + ")";
  } else {
    what = AsClause(error.what());
  }
  std::string help = app.get_name();
  if (!chosen.empty()) help += " " + chosen.front()->get_name();
  return what + "; see " + help + " --help";
}

std::optional<int> ParseCommandLine(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << app.get_name() << ": " << Complaint(app, e) << "\n";
    return 2;
  }
  return std::nullopt;
}

}  // namespace qlx::tools
