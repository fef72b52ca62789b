#include "common/diagnostics.h"

#include "platform/dir.h"
#include "platform/error.h"
#include "platform/system.h"

namespace qlx {
namespace {

bool IsNotFound(int error) {
  return error == dos::kFileNotFound || error == dos::kPathNotFound || error == dos::kNoMoreFiles;
}

std::string program_name;

}  // namespace

void SetProgramName(std::string_view name) { program_name = name; }

const std::string& ProgramName() { return program_name; }

void ReportNote(std::string_view text) { dos::ReportLine(ProgramName() + ": " + std::string(text)); }

void ReportNotDone(std::string_view what, std::string_view why) {
  dos::ReportLine(ProgramName() + ": " + std::string(what) + ": " + std::string(why));
}

void ReportNothingConverted(std::string_view why) { ReportNotDone(kNothingConverted, why); }

// Takes the number given from the command line itself: one argument where "2 or 3" is expected
// reads "wrong argument count: 1 given, 2 or 3 expected".
std::string WrongArgumentCount(std::string_view expected) {
  return "wrong argument count: " + std::to_string(dos::ParamCount()) + " given, " + std::string(expected) +
         " expected";
}

std::string NotFound(std::string_view thing, std::string_view path, int error) {
  std::string why = std::string(thing) + " not found";
  if (!IsNotFound(error)) why += " (DOS error " + std::to_string(error) + ")";
  return why + ": " + dos::WithLinuxPath(path);
}

std::string NotOpened(std::string_view thing, int error, std::string_view path) {
  // Leaves out the error, so NotFound uses its default and adds no DOS number, also when the error
  // was kNoMoreFiles.
  if (IsNotFound(error)) return NotFound(thing, path);
  return std::string(thing) + " not opened (DOS error " + std::to_string(error) +
         "): " + dos::WithLinuxPath(path);
}

std::string NotCreated(std::string_view thing, int error, std::string_view path) {
  std::string why = std::string(thing) + " not created";
  // A create does not need the file to exist, so "not found" can only concern the folder here.
  why += IsNotFound(error) ? " (its folder not found)" : " (DOS error " + std::to_string(error) + ")";
  return why + ": " + dos::WithLinuxPath(path, dos::PathUse::kNew);
}

Tally::Tally(std::string_view read_noun, std::string_view written_noun,
             std::initializer_list<std::string_view> passed_over_reasons)
    : read_noun_(read_noun), written_noun_(written_noun) {
  // Copies each reason into a string of its own; the order of the list gives the index that
  // PassedOver expects.
  for (std::string_view reason : passed_over_reasons) reasons_.emplace_back(reason, 0);
}

Tally::Tally(const ClauseShape& shape) : read_noun_(shape.read_noun), written_noun_(shape.written_noun) {
  for (std::string_view reason : shape.reasons) reasons_.emplace_back(reason, 0);
}

// Raises the total and the reason's count together, so the total stays the sum of the reasons. An
// index outside the list makes at() throw.
void Tally::PassedOver(size_t reason, uint64_t n) {
  passed_over_ += n;
  reasons_.at(reason).second += n;
}

std::string ClauseText(uint64_t read, std::string_view read_noun, uint64_t written,
                       std::string_view written_noun, uint64_t passed_over,
                       const std::vector<std::pair<std::string, uint64_t>>& reasons) {
  std::string text = std::to_string(read) + " " + std::string(read_noun) + " read, " +
                     std::to_string(written) + " " + std::string(written_noun) + " written, " +
                     std::to_string(passed_over) + " passed over";
  for (size_t i = 0; i < reasons.size(); ++i)
    text += (i == 0 ? " (" : ", ") + reasons[i].first + ": " + std::to_string(reasons[i].second);
  return reasons.empty() ? text : text + ")";
}

std::string Tally::Text() const {
  return ClauseText(read_, read_noun_, written_, written_noun_, passed_over_, reasons_);
}

// The list holds references, so the tallies must outlive the call.
void ReportSummary(std::initializer_list<std::reference_wrapper<const Tally>> clauses) {
  std::string line = ProgramName() + ": ";
  bool first = true;
  for (const Tally& clause : clauses) {
    if (!first) line += "; ";
    line += clause.Text();
    first = false;
  }
  dos::ReportLine(line);
}

}  // namespace qlx
