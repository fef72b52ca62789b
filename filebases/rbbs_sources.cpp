#include "filebases/rbbs_sources.h"

#include <optional>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "platform/number.h"
#include "platform/upcase.h"

namespace qlx {
namespace {

// What follows the first comma and the one character behind it (the
// opening quote of the next field); without a comma, what follows the
// first character when `or_first` is set, else everything.
std::string_view AfterFirstComma(std::string_view s, bool or_first) {
  size_t comma = s.find(',');
  size_t cut = comma == std::string_view::npos ? (or_first ? 1 : 0) : comma + 2;
  return cut < s.size() ? s.substr(cut) : std::string_view();
}

// What stands before the first double quote; empty when there is none.
std::string BeforeQuote(std::string_view s) {
  size_t quote = s.find('"');
  return quote == std::string_view::npos ? std::string() : std::string(s.substr(0, quote));
}

std::string_view Field(std::string_view line, size_t first_column, size_t width) {
  size_t offset = first_column - 1;
  return offset < line.size() ? line.substr(offset, width) : std::string_view();
}

int32_t NumberOrZero(std::string_view text) { return dos::ParseNumber(text).value_or(0); }
// The same for the one or two characters of a date's part.
int32_t FieldNumberOrZero(std::string_view text) { return dos::ParseFieldNumber(text).value_or(0); }

bool IsPlainDigits(std::string_view two) {
  return two.size() == 2 && two[0] >= '0' && two[0] <= '9' && two[1] >= '0' && two[1] <= '9';
}

// The area a category names, when it is an area number.
std::optional<uint16_t> CategoryArea(std::string_view category) {
  std::optional<int32_t> number = dos::ParseNumber(category);
  if (number && *number >= 1 && *number <= kFileAreaCount) return static_cast<uint16_t>(*number);
  return std::nullopt;
}

// The category code as part of a file name: a character that no DOS file
// name holds (a separator, the drive colon, NUL) would lead the list out of
// the file base directory or cut its name short, so it stands as "_".
std::string AsNamePart(std::string_view code) {
  std::string part(code);
  for (char& c : part)
    if (c == '\\' || c == '/' || c == ':' || c == '\0') c = '_';
  return part;
}

}  // namespace

std::string LidxDirectory(std::string_view line) {
  return DirectoryPathText(AddBackslash(UpperText(TrimTrailing(line))));
}

DirCatEntry CutDirCatLine(std::string_view line) {
  DirCatEntry entry;
  std::string_view rest = AfterFirstComma(line, false);
  entry.number_text = BeforeQuote(rest);
  entry.name = BeforeQuote(AfterFirstComma(rest, true));
  return entry;
}

MasterDirectoryLine SplitMasterDirectoryLine(std::string_view line) {
  line = line.substr(0, kMasterLineLength);
  return {Field(line, 1, 12), Field(line, 13, 9), Field(line, 22, 10), Field(line, 32, 45),
          Field(line, 77, 3)};
}

bool IsBookkeepingLine(const MasterDirectoryLine& line) {
  return line.name.find("\\FMS") != std::string::npos;
}

uint16_t MasterDirectoryDate(std::string_view date_field) {
  // Columns 22 and 23 lead the field; 26 and 29 hold the separators.
  constexpr size_t kFullField = 10;
  if (date_field.size() < kFullField) return 0xFFFF;
  int32_t month = FieldNumberOrZero(date_field.substr(2, 2));
  int32_t day = FieldNumberOrZero(date_field.substr(5, 2));
  // "19" in front keeps the year to two plain digits, as the list writes it.
  const std::string_view yy = date_field.substr(8, 2);
  int32_t year = IsPlainDigits(yy) ? 1900 + FieldNumberOrZero(yy) : NumberOrZero("19" + std::string(yy));
  if (year != 0) year = year >= 1980 ? year : year + 100;
  return PackDate(static_cast<uint16_t>(year), static_cast<uint16_t>(month), static_cast<uint16_t>(day));
}

void FillFileListRecord(const MasterDirectoryLine& line, FileListRecord& record) {
  record.FileName.set_zero_filled(dos::UpCase(TrimmedTrailing(line.name)));
  record.Description.set_zero_filled(TrimmedTrailing(Field(line.description, 3, 43)));
  record.FileSize = NumberOrZero(line.size);
  record.FileDate = MasterDirectoryDate(line.date);
}

CategoryTarget TargetFileList(const ConfigRecord& config, std::string_view category) {
  if (std::optional<uint16_t> area = CategoryArea(category)) return {FileListName(config, *area), true};
  return {FileBasePath(config) + "FILE" + AsNamePart(category) + ".QLX", false};
}

CategoryTarget TargetFileList(std::string_view category) { return TargetFileList(SystemConfig, category); }

const ListTarget& FileListTargets::For(std::string_view category) {
  if (category.size() > 3) return Made(category);
  uint32_t code = static_cast<uint32_t>(category.size()) << 24;
  for (size_t i = 0; i < category.size(); ++i)
    code |= uint32_t{static_cast<unsigned char>(category[i])} << (8 * i);
  auto [it, fresh] = by_code_.try_emplace(code, nullptr);
  if (fresh) it->second = &Made(category);
  return *it->second;
}

const ListTarget& FileListTargets::Made(std::string_view category) {
  std::optional<uint16_t> area = CategoryArea(category);
  ListTarget* made = &longer_;
  if (area) {
    if (areas_.empty()) areas_.resize(kFileAreaCount + 1);
    if (areas_[*area]) return *areas_[*area];
    made = (areas_[*area] = std::make_unique<ListTarget>()).get();
  } else if (category.size() <= 3) {
    made = others_.emplace_back(std::make_unique<ListTarget>()).get();
  }
  made->target = TargetFileList(category);
  // The folder's text is the path up to its last separator.
  const std::string& path = made->target.path;
  const size_t cut = path.find_last_of("\\/") + 1;  // 0 without one
  made->folder = &FolderOf(std::string_view(path).substr(0, cut));
  made->name = path.substr(cut);
  return *made;
}

dos::Folder& FileListTargets::FolderOf(std::string_view text) {
  for (auto& [known, folder] : folders_)
    if (known == text) return *folder;
  return *folders_.emplace_back(std::string(text), std::make_unique<dos::Folder>(text)).second;
}

}  // namespace qlx
