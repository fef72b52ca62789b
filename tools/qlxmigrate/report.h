// The run's report: report.txt and report.json in the report folder, each
// step's part of it (its exit, the converter's clauses, the files it
// changed), and what the operator does next.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/system.h"
#include "tools/qlxmigrate/installation.h"
#include "tools/qlxmigrate/plan.h"
#include "tools/qlxmigrate/snapshot.h"
#include "tools/qlxmigrate/steps.h"
#include "tools/qlxmigrate/summary_line.h"

namespace qlxmigrate {

using Json = nlohmann::ordered_json;

// Two digits, with a leading zero below 10.
std::string TwoDigits(int n);

// "2024-05-01 12:00:00" when readable, else "20240501-120000".
std::string Stamp(const dos::DateTime& t, bool readable);

// The report folder with its steps/ and backup/: the one asked for when it
// is new or empty, else qlxmigrate-<date>-<time> in the current folder;
// false with the reason.
bool MakeReportFolder(const std::string& wanted, const dos::DateTime& now, std::filesystem::path& dir,
                      std::string& error);

// A file's whole text, empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

// A converter's clause as its summary line words it.
std::string ClauseText(const Clause& c);
Json ClauseJson(const Clause& c);

// The files a step changed: how many records each held before and after,
// and how many the step wrote into it.
Json ChangedFiles(const Snapshot& before, const Snapshot& after, const StepFiles& files);

// What the operator does after the run: lists that are no area, areas
// without a folder, the steps the plan left as comments.
std::vector<std::string> NextSteps(const Plan& plan, const InstallationState& inst, const Json& steps);

// report.txt from report.json's content.
std::string ReportText(const Json& r);

bool WriteFile(const std::filesystem::path& path, const std::string& text);

}  // namespace qlxmigrate
