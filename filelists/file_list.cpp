#include "filelists/file_list.h"

#include <array>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filelists/converters.h"
#include "platform/dir.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/system.h"

namespace qlx {
namespace {

constexpr size_t kNameColumns = 12;
constexpr size_t kDescriptionLength = 50;
constexpr size_t kLineLength = 255;

// The reasons of FileListTally, by their place in its list.
enum : size_t { kNoFileEntry = 0, kNotFound = 1 };

// Comment, header, separator and continuation lines carry no file.
bool IsFileEntry(std::string_view line) {
  if (line.empty()) return false;
  unsigned char first = static_cast<unsigned char>(line[0]);
  return first >= 0x21 && first <= 0x7E && first != '-';
}

// Creates the file list as `creation` says; 0 or the error of the last try.
int CreateFileList(dos::FileWriter& list, const std::string& name, const ListCreation& creation) {
  int error = list.TryCreate(name, creation.retry);
  if (error != 0 && !creation.return_when_spent) dos::RunTimeError(error, "create", name);
  return error;
}

// A DOS file name holds no blank: a name shorter than ten characters is
// often followed by two blanks and the date, which begins inside the name
// columns, and the name ends at its first blank.
std::string_view NameOf(std::string_view line) {
  const std::string_view columns = line.substr(0, kNameColumns);
  return columns.substr(0, columns.find(' '));
}

}  // namespace

// FileSize is signed: a file beyond 2 GiB shows the largest size it holds
// rather than a negative one.
int32_t FileSizeOf(uint32_t size) {
  return size > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

uint16_t PackedDateOf(uint32_t dos_date_time) {
  uint16_t date = static_cast<uint16_t>(dos_date_time >> 16);
  return PackDate(static_cast<uint16_t>((date >> 9) + 1980), (date >> 5) & 0x0F, date & 0x1F);
}

bool ReadTextListEntry(std::string_view line, uint8_t description_start, TextListEntry& entry) {
  if (!IsFileEntry(line)) return false;
  const size_t description_offset = description_start < 1 ? 0 : description_start - 1u;
  entry.name = NameOf(line);
  entry.description = line.size() > description_offset ? line.substr(description_offset, kDescriptionLength)
                                                       : std::string_view();
  return true;
}

// A table of the characters, as a name is tested per listed file:
// find_first_of makes a call per character, a chain of compares three.
bool IsPlainName(std::string_view name) {
  static constexpr auto kLeadsOut = [] {
    std::array<bool, 256> table{};
    table['\\'] = table['/'] = table[':'] = true;
    return table;
  }();
  for (char c : name)
    if (kLeadsOut[static_cast<unsigned char>(c)]) return false;
  return true;
}

FileListRecord NewFileListRecord() {
  FileListRecord record = ZeroRecord<FileListRecord>();
  record.Reserved70 = 0;
  record.Reserved71 = 0;
  record.Reserved108 = 0;
  record.Uploader.set_zero_filled(kFileListUploader);
  return record;
}

std::vector<std::string> AreaDirectories(const ConfigRecord& config, int count) {
  std::vector<std::string> folders;
  for (int k = 1; k <= count; ++k) folders.push_back(FileBasePath(config) + "AREA" + NumberText(k));
  return folders;
}

void CreateAreaDirectories(int count) {
  for (const std::string& area_directory : AreaDirectories(SystemConfig, count))
    if (!FileExists(area_directory)) dos::MakeDirectory(area_directory);
}

Tally FileListTally(bool keep_missing) {
  return Tally(keep_missing ? kOfflineListClauses[0] : kFileListClauses[0]);
}

SourceCount CountTextListEntries(const std::string& list, const std::string& files_directory,
                                 uint8_t description_start, bool keep_missing) {
  SourceCount count{0, std::vector<uint64_t>(keep_missing ? 1 : 2)};
  dos::TextFile text_list;
  if (list.empty() || text_list.TryOpen(list) != 0) return count;
  dos::FolderSearch search(files_directory);
  std::string line;
  while (!text_list.AtEnd()) {
    text_list.ReadLine(line, kLineLength);
    ++count.read;
    TextListEntry entry;
    if (!ReadTextListEntry(line, description_start, entry)) {
      ++count.passed_over[kNoFileEntry];
      continue;
    }
    const bool found = IsPlainName(entry.name) && search.First(entry.name, dos::kReadOnly | dos::kArchive) == 0;
    if (!found && !keep_missing) ++count.passed_over[kNotFound];
  }
  text_list.Close();
  return count;
}

int ImportTextFileList(std::string_view list_file, std::string_view files_directory, uint16_t area_number,
                       uint8_t description_start, bool keep_missing, const ListCreation& creation,
                       Tally* tally) {
  Tally uncounted = FileListTally(keep_missing);
  Tally& count = tally != nullptr ? *tally : uncounted;
  dos::TextFile text_list;
  text_list.Open(list_file);

  dos::RecordWriter<FileListRecord> file_list;
  if (int error = CreateFileList(file_list, FileListName(area_number), creation)) {
    text_list.Close();
    return error;
  }

  FileListRecord record = NewFileListRecord();
  // Every name is looked up in the one directory, found in its listing.
  dos::FolderSearch search(files_directory);
  std::string line;
  while (!text_list.AtEnd()) {
    text_list.ReadLine(line, kLineLength);
    count.Read();
    TextListEntry entry;
    if (!ReadTextListEntry(line, description_start, entry)) {
      count.PassedOver(kNoFileEntry);
      continue;
    }

    const std::string_view name = entry.name;
    bool found = IsPlainName(name) && search.First(name, dos::kReadOnly | dos::kArchive) == 0;
    if (found) {
      const dos::SearchRec& file = search.Found();
      record.FileName.set_zero_filled(file.name);
      record.FileSize = FileSizeOf(file.size);
      record.FileDate = PackedDateOf(file.time);
      count.Written();
    } else if (keep_missing) {
      record.FileName.set_zero_filled(name);
      record.FileSize = 0;
      record.FileDate = PackedToday();
      count.Written();
    } else {
      count.PassedOver(kNotFound);
      continue;
    }
    record.Description.set_zero_filled(entry.description);

    file_list.Write(record);
  }

  text_list.Close();
  file_list.Close();
  return 0;
}

}  // namespace qlx
