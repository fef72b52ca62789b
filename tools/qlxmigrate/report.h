// The run's report: report.txt and report.json in the report folder, each
// step's part of it (its exit, the converter's clauses, the files it
// changed), and what the operator does next.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/system.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/snapshot.h"
#include "tools/qlxmigrate/steps.h"
#include "tools/qlxmigrate/summary_line.h"

namespace qlxmigrate {

using Json = nlohmann::ordered_json;

// report.json holds only UTF-8, whatever the names hold: a Linux name or
// path that is no UTF-8 is read as code page 437 (an old board's names
// are), with its raw bytes as hex in "<key>_hex" beside it (for a list of
// names, a list of the same length, null where nothing was transcoded).

// A text for report.json: a name as NameText gives it; console text (a
// converter's standard error) line by line, so one line's code page 437
// bytes leave the UTF-8 of the others as it is.
std::string JsonText(std::string_view text);

// j[key] = the name as JsonText gives it, and j[key + "_hex"] where it had
// to be transcoded.
void PutName(Json& j, const std::string& key, std::string_view name);
void PutNames(Json& j, const std::string& key, const std::vector<std::string>& names);

// Two digits, with a leading zero below 10.
std::string TwoDigits(int n);

// "2024-05-01 12:00:00" when readable, else "20240501-120000".
std::string Stamp(const dos::DateTime& t, bool readable);

// The report folder with its steps/ and backup/, made by this call (a mkdir
// that fails where the folder exists, never a look first): the one asked
// for when it is new or empty, else qlxmigrate-<date>-<time>[-n] in the
// current folder; false with the reason. `made_folder` tells whether
// the folder itself was made (not only its steps/ and backup/).
bool MakeReportFolder(const std::string& wanted, const dos::DateTime& now, std::filesystem::path& dir,
                      bool& made_folder, std::string& error);

// A file's whole text, empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// A converter's clause as its summary line words it (the converters' own
// formatter).
std::string ClauseText(const Clause& c);
Json ClauseJson(const Clause& c);

// The files a step changed: how many records each held before and after,
// and how many the step wrote into it.
// What qlxmigrate counted of a step's sources, in the words of the
// converter's own summary.
Json CountedJson(const qlx::Converter* converter, const qlx::SourceCount& c);

Json ChangedFiles(const Snapshot& before, const Snapshot& after, const StepFiles& files);

// What the operator does after the run: lists that are no area, areas
// without a folder, the steps the plan left as comments.
std::vector<std::string> NextSteps(const Plan& plan, const InstallationState& inst, const Json& steps);

// report.txt from report.json's content; whatever it finds amiss there
// ends the text with a note, never the report.
std::string ReportText(const Json& r);

bool WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace qlxmigrate
