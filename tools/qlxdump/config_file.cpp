/*
 * Shows a configuration record as a single item of named fields. DumpConfig reads the record from
 * a file or standard input, lets ConfigFields extract and resolve the values, and has Describe
 * list them twice: first for the column names, then for the item itself. A record that cannot be
 * read ends as a problem before any output is begun.
 */
#include <array>
#include <string>
#include <vector>

#include "common/config.h"
#include "tools/qlxdump/dumpers.h"
#include "tools/records/installation.h"
#include "tools/records/streams.h"

namespace qlxdump {

using qlx::records::DirectoryState;
using qlx::records::ResolveDirectory;

namespace {

// The fields the converters read, each directory resolved here; the
// fields described point into it.
struct ConfigFields {
  // The order of the four directories is the one Describe indexes by; the two must change
  // together.
  explicit ConfigFields(const qlx::ConfigRecord& config)
      : version(qlx::VersionText(config)),
        directories{ResolveDirectory(qlx::MenuPath(config)), ResolveDirectory(qlx::MessagePath(config)),
                    ResolveDirectory(qlx::FileBasePath(config)), ResolveDirectory(qlx::UserBasePath(config))},
        snow_check(qlx::SnowCheck(config)),
        ext30(qlx::DefaultExt30(config)),
        ext60(qlx::DefaultExt60(config)),
        user_flags(qlx::DefaultUserFlags(config)),
        ext105(qlx::DefaultExt105(config)) {}

  // A field added here needs no second entry elsewhere: column and value both come from this list.
  void Describe(FieldList& v) const {
    v.Text("VersionText", version);
    v.Directory("MenuPath", directories[0]);
    v.Directory("MessagePath", directories[1]);
    v.Directory("FileBasePath", directories[2]);
    v.Directory("UserBasePath", directories[3]);
    v.Number("SnowCheck", snow_check);
    v.Flags("DefaultUserFlags", user_flags.data(), user_flags.size());
    v.Number("DefaultExt30", ext30);
    v.Number("DefaultExt60", ext60);
    v.Flags("DefaultExt105", ext105.data(), ext105.size());
  }

  std::string version;
  std::array<DirectoryState, 4> directories;
  int64_t snow_check, ext30, ext60;
  std::array<unsigned char, 4> user_flags;
  std::array<unsigned char, 5> ext105;
};

// Standard input as it comes: the tools' reader of CONFIG.QLX takes only
// regular files. A longer input has its tail ignored, as at start-up.
bool ReadConfigFromInput(qlx::ConfigRecord& config, std::string& error) {
  // The input is treated as records of one configuration's size, of which just the first is taken;
  // without one whole record the error names the bytes that came.
  qlx::records::RecordStream in(config.size());
  if (!in.Open("-", error)) return false;
  if (in.NextBytes(config.data())) return true;
  error = std::to_string(in.bytes()) + " bytes, fewer than the " + std::to_string(config.size()) +
          " of a configuration record";
  return false;
}

bool ReadConfig(const std::string& path, qlx::ConfigRecord& config, std::string& error) {
  return path == "-" ? ReadConfigFromInput(config, error)
                     : qlx::records::ReadConfigRecord(path, config, error);
}

}  // namespace

Outcome DumpConfig(FileDump& dump) {
  qlx::ConfigRecord config{};
  std::string error;
  if (!ReadConfig(dump.path(), config, error)) {
    dump.Problem(error);
    return dump.outcome();
  }
  // Declared before the lists so that it outlives them: what Describe adds refers to its members.
  const ConfigFields fields(config);
  FieldList all;
  fields.Describe(all);
  std::vector<const char*> columns;
  for (const Field& f : all.fields()) columns.push_back(f.name);

  dump.Begin("record", "ConfigRecord, the fields the converters read", columns);
  if (dump.Take(0, nullptr, std::nullopt) && dump.writing()) {
    dump.Item(0, [&](FieldList& list) { fields.Describe(list); });
    dump.EndItem();
  }
  // Runs even when no item was written, so that Begin is matched by its End.
  dump.End();
  return dump.outcome();
}

}  // namespace qlxdump
