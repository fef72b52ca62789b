// The file base: the two area tables, each area's directory, each area's
// file list against the files in that directory, and the lists of
// categories still to be renamed.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/routines.h"
#include "common/startup.h"
#include "filebases/file_areas.h"
#include "filelists/file_list.h"
#include "platform/dir.h"
#include "tools/qlxcheck/checks.h"
#include "tools/records/installation.h"
#include "tools/records/summary.h"

namespace qlxcheck {

namespace {

using qlx::records::RecordStream;

// The 400 records of a table (a few KiB), read into memory. Only those
// 400 are read, whatever the file holds: its count comes from its size.
template <class Record>
std::vector<Record> ReadTable(const std::string& dos_name, Findings& findings) {
  std::vector<Record> table;
  const std::string file = Shown(dos_name);
  if (!FileThere(dos_name)) {
    findings.Add(kind::kNoFileAreaTable, file, std::nullopt);
    return table;
  }
  RecordStream in(sizeof(Record));
  if (!OpenRecords(in, file, findings)) return table;
  Record r;
  while (table.size() < qlx::kFileAreaCount && in.Next(r)) table.push_back(r);
  if (in.whole_records() != qlx::kFileAreaCount)
    findings.Add(kind::kFileAreaCount, file, std::nullopt, {{"Records", in.whole_records()}},
                 "holds " + std::to_string(in.whole_records()) + " records, not 400");
  return table;
}

// A packed date as yyyy-mm-dd, or the word's value where it is no date.
Json DateText(uint16_t packed) {
  auto day = qlx::records::DayOfPacked(packed);
  if (!day) return packed;
  char s[16];
  std::snprintf(s, sizeof s, "%04u-%02u-%02u", *day / 10000, *day / 100 % 100, *day % 100);
  return s;
}

// The directory of a file area, where its file list's files lie: its
// FILEPATH.QLX record, when the area is in use.
struct AreaDirectory {
  bool in_use = false;
  std::string text;  // DOS text, ending in a backslash
  bool exists = false;
};

std::vector<AreaDirectory> CheckAreaTables(const Installation& installation, Findings& findings) {
  const std::string paths_dos = installation.system_path + std::string(qlx::kFilePathFileName);
  const std::string areas_dos = installation.system_path + std::string(qlx::kFileAreaFileName);
  std::vector<qlx::FilePathRecord> paths = ReadTable<qlx::FilePathRecord>(paths_dos, findings);
  std::vector<qlx::FileAreaRecord> areas = ReadTable<qlx::FileAreaRecord>(areas_dos, findings);
  const std::string paths_file = Shown(paths_dos), areas_file = Shown(areas_dos);

  std::vector<AreaDirectory> result(qlx::kFileAreaCount);
  std::map<uint16_t, bool> directory_exists;  // by FILEPATH.QLX record, each looked at once
  for (size_t i = 0; i < areas.size() && i < result.size(); ++i) {
    const qlx::FileAreaRecord& area = areas[i];
    if (area.AreaNumber != i + 1)
      findings.Add(kind::kAreaNumber, areas_file, i,
                   {{"AreaNumber", static_cast<uint16_t>(area.AreaNumber)}, {"Expected", i + 1}});
    if (area.AreaName.size() == 0) continue;
    result[i].in_use = true;
    const uint16_t p = area.PathNumber;
    if (p < 1 || p > paths.size()) {
      findings.Add(kind::kPathNumber, areas_file, i,
                   {{"AreaName", Cp437(area.AreaName.view())}, {"PathNumber", p}});
      continue;
    }
    const qlx::FilePathRecord& path = paths[p - 1];
    result[i].text = path.DirectoryPath.str();
    // DEMPRIF writes an empty directory for an area whose folder was gone
    // at conversion: the area offers no files, as the source did not.
    if (result[i].text.empty()) continue;
    auto seen = directory_exists.find(p);
    if (seen == directory_exists.end()) {
      qlx::records::DirectoryState d = qlx::records::ResolveDirectory(result[i].text);
      seen = directory_exists.emplace(p, d.exists).first;
      if (!d.exists) {
        Json fields = {{"DirectoryPath", Cp437(result[i].text)}, {"Linux", nullptr}};
        if (!d.posix.empty()) PutName(fields, "Linux", "LinuxBytes", d.posix);
        fields["AreaNumber"] = i + 1;
        fields["AreaName"] = Cp437(area.AreaName.view());
        findings.Add(kind::kNoAreaDirectory, paths_file, p - 1, std::move(fields));
      }
    }
    result[i].exists = seen->second;
  }
  return result;
}

// Each record against the directory's file of that name: there, of that
// size and date. Records of size 0 whose file is absent are an offline
// list's and are counted, not reported one by one.
void CheckFileList(const Installation& installation, uint16_t area, const AreaDirectory& directory,
                   Findings& findings) {
  const std::string list_dos = qlx::FileListName(installation.config, area);
  if (!FileThere(list_dos)) return;
  const std::string file = Shown(list_dos);
  if (!directory.in_use) findings.Add(kind::kListWithoutArea, file, std::nullopt, {{"AreaNumber", area}});
  RecordStream in(sizeof(qlx::FileListRecord));
  if (!OpenRecords(in, file, findings) || !directory.in_use || !directory.exists) return;

  dos::DirSearch search;
  qlx::FileListRecord r;
  uint64_t offline = 0;
  while (in.Next(r)) {
    const uint64_t k = in.index() - 1;
    const std::string name = r.FileName.str();
    const bool plain = name.find_first_of("\\/:*?") == std::string::npos && !name.empty();
    if (!plain || search.First(directory.text + name, dos::kReadOnly | dos::kArchive) != 0) {
      if (r.FileSize == 0) {
        ++offline;
      } else {
        findings.Add(kind::kFileNotThere, file, k,
                     {{"FileName", Cp437(name)}, {"Directory", Cp437(directory.text)}});
      }
      continue;
    }
    const dos::SearchRec& found = search.Found();
    if (r.FileSize != qlx::FileSizeOf(found.size))
      findings.Add(kind::kFileSize, file, k,
                   {{"FileName", Cp437(name)},
                    {"FileSize", static_cast<int32_t>(r.FileSize)},
                    {"OnDisk", found.size}});
    const uint16_t date = qlx::PackedDateOf(found.time);
    if (r.FileDate != date)
      findings.Add(
          kind::kFileDate, file, k,
          {{"FileName", Cp437(name)}, {"FileDate", DateText(r.FileDate)}, {"OnDisk", DateText(date)}});
  }
  if (offline == 0) return;
  const bool all = offline == in.whole_records();
  findings.Add(
      kind::kOfflineFiles, file, std::nullopt,
      {{"OfflineFiles", offline}, {"Records", in.whole_records()}, {"Directory", Cp437(directory.text)}},
      all ? "a list of offline files: none of its files is in the area's directory" : "");
}

// GRINTAL's FILE<code>.QLX: records of a category that was no area number.
void CheckListsToRename(const Installation& installation, Findings& findings) {
  dos::DirSearch search;
  const std::string base = qlx::FileBasePath(installation.config);
  for (int e = search.First(base + "FILE*.QLX", dos::kReadOnly | dos::kArchive); e == 0; e = search.Next()) {
    const std::string name = search.Found().name;
    findings.Add(kind::kListToRename, Shown(base + name), std::nullopt,
                 {{"Records", search.Found().size / sizeof(qlx::FileListRecord)}});
  }
}

}  // namespace

void CheckFileBase(const Installation& installation, Findings& findings) {
  std::vector<AreaDirectory> directories = CheckAreaTables(installation, findings);
  for (uint16_t area = 1; area <= qlx::kFileAreaCount; ++area)
    CheckFileList(installation, area, directories[area - 1], findings);
  CheckListsToRename(installation, findings);
}

}  // namespace qlxcheck
