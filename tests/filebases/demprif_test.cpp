// DEMPRIF end to end: a FILES.RA with its areas' directories and FILES.BBS
// lists built here; the tables read back byte for byte, the file lists
// record by record.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/upcase.h"
#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"

namespace filebases_test {
namespace {

using harness::kBullet;

std::string Bullet(std::string_view text) { return std::string(kBullet) + std::string(text) + "\n"; }

const std::string kBanner = Bullet("Remote Access to Quilex Files Converter V1.00") + "\n";
const std::string kPasses = Bullet("Creating FILEPATH.QLX from FILES.RA") +
                            Bullet("Creating FILES.QLX from FILES.RA") +
                            Bullet("Creating FILESXXX.QLX from FILES.BBS and FILES.RA") +
                            std::string(kBullet) + "Please Enter Description Starting Position (14) : ";
const std::string kFinished = kBanner + kPasses + Bullet("Finished Conversion");

const Flags kAreaFlags = {0x01, 0x80, 0x00, 0xFF};
const Flags kSysopFlags = {0x10, 0x20, 0x40, 0x08};

class Demprif : public ::testing::Test {
 protected:
  // Drive D: is the folder D of the tree; the file areas lie in D:\FILES.
  Demprif() {
    install.tree.Write("D/FILES/UTIL/ARJ.EXE", "12345");
    install.tree.Write("D/FILES/UTIL/PKZ.ZIP", std::string(700, 'z'));
    install.tree.SetMtime("D/FILES/UTIL/ARJ.EXE", 1995, 6, 7);
    install.tree.SetMtime("D/FILES/UTIL/PKZ.ZIP", 2003, 12, 31);
    install.tree.Write("D/FILES/UTIL/FILES.BBS",
                       "ARJ.EXE      Archiver\r\n"
                       "pkz.zip      Zip tool\r\n"
                       "MISSING.ZIP  gone\r\n"
                       "             continuation\r\n");
    install.tree.MakeDir("D/FILES/EMPTY");
    install.tree.MakeDir("RA");
  }

  // Writes FILES.RA: `count` records, empty but for those given by area.
  void WriteFilesRa(size_t count, const std::map<int, Bytes>& areas, std::string_view tail = "") {
    Bytes file;
    for (size_t n = 1; n <= count; ++n) {
      auto it = areas.find(static_cast<int>(n));
      file += it != areas.end() ? it->second : RaArea("", "");
    }
    install.tree.Write("RA/FILES.RA", file + std::string(tail));
  }

  harness::RunResult Run(std::string_view typed = "") { return RunWith({install.tree.path("RA")}, typed); }

  harness::RunResult RunWith(const std::vector<std::string>& args, std::string_view typed = "") {
    install.WriteConfig();
    harness::RunOptions options = install.Options();
    options.env["QLX_DRIVE_D"] = install.tree.path("D");
    options.stdin_text = std::string(typed);
    return harness::Run("demprif", args, options);
  }

  std::vector<ListEntry> List(std::string_view name) {
    return ListEntries(install.tree.Read("QLX/FILES/" + std::string(name)));
  }

  harness::Installation install;
};

const ListEntry kArj = {"ARJ.EXE", "Archiver", 5, harness::Packed(1995, 6, 7)};
const ListEntry kPkz = {"PKZ.ZIP", "Zip tool", 700, harness::Packed(2003, 12, 31)};

TEST_F(Demprif, ConvertsA200AreaBase) {
  const std::string posix_util = install.tree.path("D/FILES/UTIL");
  std::map<int, Bytes> areas = {
      {1, RaArea("Utilities   ", "d:\\files\\util", 10, kAreaFlags, 20, kSysopFlags)},
      {2, RaArea("No directory", "d:\\nowhere", 5, {1, 2, 3, 4}, 6, {5, 6, 7, 8})},
      {3, RaArea("", "d:\\files\\util", 7)},
      {4, RaArea("No list", "d:\\files\\empty  ")},
      {5, RaArea("Leading blanks", "  d:\\files\\util")},
      {6, RaArea("Linux path", posix_util)},
      {7, RaArea("With backslash", "D:\\FILES\\UTIL\\")},
      {150, RaArea("Second folder", "d:\\files\\util", 150, {}, 151, {})},
      {200, RaArea(std::string(30, 'N'), "")},
  };
  WriteFilesRa(200, areas);
  // A list the run replaces, and lists of passed-over areas it leaves.
  install.tree.Write("QLX/FILES/AREA1/FILE001.BBS", "old");
  install.tree.Write("QLX/FILES/AREA1/FILE002.BBS", "two");
  install.tree.Write("QLX/FILES/AREA1/FILE004.BBS", "four");
  auto sources = install.tree.Snapshot("D");

  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kFinished);

  std::vector<Bytes> paths;
  std::vector<Bytes> expected_areas;
  for (uint16_t n = 1; n <= 200; ++n) {
    paths.push_back(PathRecord("", 0, {}, n));
    expected_areas.push_back(AreaRecord("", n, n, 0, {}, 0, {}));
  }
  paths[0] = PathRecord("D:\\FILES\\UTIL\\", 10, kAreaFlags, 1);
  paths[1] = PathRecord("", 5, {1, 2, 3, 4}, 2);
  paths[2] = PathRecord("D:\\FILES\\UTIL\\", 7, {}, 3);
  paths[3] = PathRecord("D:\\FILES\\EMPTY\\", 0, {}, 4);
  paths[4] = PathRecord("D:\\FILES\\UTIL\\", 0, {}, 5);
  std::string upper_util = dos::UpCase(posix_util);
  paths[5] = PathRecord((upper_util + "\\").substr(0, 60), 0, {}, 6);
  paths[6] = PathRecord("D:\\FILES\\UTIL\\", 0, {}, 7);
  paths[149] = PathRecord("D:\\FILES\\UTIL\\", 150, {}, 150);
  for (uint16_t k = 201; k <= 400; ++k) paths.push_back(EmptyPath(k));
  ExpectRecords(install.tree.Read("QLX/FILEPATH.QLX"), kPathRecord, paths);

  expected_areas[0] = AreaRecord("Utilities", 1, 1, 10, kAreaFlags, 20, kSysopFlags);
  expected_areas[1] = AreaRecord("No directory", 2, 2, 5, {1, 2, 3, 4}, 6, {5, 6, 7, 8});
  expected_areas[2] = AreaRecord("", 3, 3, 7, {}, 0, {});
  expected_areas[3] = AreaRecord("No list", 4, 4, 0, {}, 0, {});
  expected_areas[4] = AreaRecord("Leading blanks", 5, 5, 0, {}, 0, {});
  expected_areas[5] = AreaRecord("Linux path", 6, 6, 0, {}, 0, {});
  expected_areas[6] = AreaRecord("With backslash", 7, 7, 0, {}, 0, {});
  expected_areas[149] = AreaRecord("Second folder", 150, 150, 150, {}, 151, {});
  expected_areas[199] = AreaRecord(std::string(30, 'N'), 200, 200, 0, {}, 0, {});
  for (uint16_t k = 201; k <= 400; ++k) expected_areas.push_back(EmptyArea(k));
  ExpectRecords(install.tree.Read("QLX/FILES.QLX"), kAreaRecord, expected_areas);

  const std::vector<ListEntry> both = {kArj, kPkz};
  EXPECT_EQ(List("AREA1/FILE001.BBS"), both);
  EXPECT_EQ(List("AREA1/FILE006.BBS"), both);
  EXPECT_EQ(List("AREA1/FILE007.BBS"), both);
  EXPECT_EQ(List("AREA2/FILE150.BBS"), both);
  EXPECT_EQ(install.tree.Read("QLX/FILES/AREA1/FILE002.BBS"), "two");
  EXPECT_EQ(install.tree.Read("QLX/FILES/AREA1/FILE004.BBS"), "four");
  EXPECT_EQ(
      install.tree.List("QLX/FILES/AREA1"),
      (std::vector<std::string>{"FILE001.BBS", "FILE002.BBS", "FILE004.BBS", "FILE006.BBS", "FILE007.BBS"}));
  EXPECT_EQ(install.tree.List("QLX/FILES/AREA2"), (std::vector<std::string>{"FILE150.BBS"}));
  EXPECT_EQ(install.tree.List("QLX/FILES"), (std::vector<std::string>{"AREA1", "AREA2"}));
  EXPECT_EQ(install.tree.Snapshot("D"), sources);
}

// An area's list as a real board writes it: a short name followed by two
// blanks and a date that begins within the name's columns. The name ends at
// its first blank.
TEST_F(Demprif, ANameEndsAtItsFirstBlank) {
  install.tree.Write("D/FILES/UTIL/FILES.BBS",
                     "arj.exe  12/15/2010 06:34 PM  5 Bytes\r\n"
                     "gone.zip  12/15/2010 06:35 PM  9 Bytes\r\n"
                     "pkz.zip   12/16/2010 08:00 AM  700 Bytes\r\n");
  WriteFilesRa(200, {{1, RaArea("Utilities", "d:\\files\\util")}});
  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(List("AREA1/FILE001.BBS"),
            (std::vector<ListEntry>{
                {"ARJ.EXE", "5/2010 06:34 PM  5 Bytes", 5, harness::Packed(1995, 6, 7)},
                {"PKZ.ZIP", "16/2010 08:00 AM  700 Bytes", 700, harness::Packed(2003, 12, 31)}}));
}

TEST_F(Demprif, DescriptionStartIsTheTypedColumnFrom14To255) {
  // One entry of 255 characters, each column telling its place.
  std::string line = "ARJ.EXE     ";
  while (line.size() < 255) line += static_cast<char>('!' + line.size() % 90);
  install.tree.Write("D/FILES/UTIL/FILES.BBS", line + "\r\n");
  WriteFilesRa(200, {{1, RaArea("Utilities", "d:\\files\\util")}});
  struct Case {
    const char* typed;
    size_t column;
  };
  const Case cases[] = {
      {"", 14},       {"\r\n\n   20\r\n", 20},
      {"0\n", 14},    {"5\n", 14},
      {"13\n", 14},   {"14\n", 14},
      {"60\n", 60},   {"255\n", 255},
      {"300\n", 255}, {"-3\n", 14},
      {"$1E\n", 30},  {"21 and the rest\n", 21},
      {"22", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << c.typed << "\"");
    harness::RunResult r = Run(c.typed);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<ListEntry> entries = List("AREA1/FILE001.BBS");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, line.substr(c.column - 1, 50));
  }
}

// A token is read up to 255 characters: the 256th makes it no number, and
// an endless stream without a blank (/dev/zero) ends the run at once
// instead of filling the memory.
TEST_F(Demprif, ATypedTokenLongerThan255CharactersIsNoNumber) {
  WriteFilesRa(200, {{1, RaArea("Utilities", "d:\\files\\util")}});
  harness::RunResult r = Run(std::string(253, '0') + "20\n");
  EXPECT_EQ(r.exit_code, 0) << r;
  r = Run(std::string(254, '0') + "20\n");
  EXPECT_EQ(r.exit_code, 106) << r;
  EXPECT_NE(r.err.find("Runtime error 106 at "), std::string::npos) << r.err;

  install.WriteConfig();
  harness::RunOptions options = install.Options();
  options.env["QLX_DRIVE_D"] = install.tree.path("D");
  options.timeout_seconds = 20;
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;  // the sanitizer's shadow memory needs the address space
#else
  const std::string limit = "ulimit -v 1000000; ";  // 1 GB
#endif
  r = harness::Run("/bin/sh",
                   {"-c", limit + "exec \"$0\" \"$1\" </dev/zero", harness::ProgramPath("demprif"),
                    install.tree.path("RA")},
                   options);
  ASSERT_FALSE(r.timed_out) << r;
  EXPECT_EQ(r.exit_code, 106) << r;
  EXPECT_NE(r.err.find("Runtime error 106 at "), std::string::npos) << r.err;
}

TEST_F(Demprif, TextThatIsNoNumberEndsTheRunBeforeAnyFileList) {
  WriteFilesRa(200, {{1, RaArea("Utilities", "d:\\files\\util")}});
  harness::RunResult r = Run("abc\n");
  EXPECT_EQ(r.exit_code, 106);
  EXPECT_EQ(r.out, kBanner + kPasses);
  EXPECT_NE(r.err.find("Runtime error 106 at "), std::string::npos) << r.err;
  EXPECT_EQ(harness::Records(install.tree.Read("QLX/FILES.QLX"), kAreaRecord).size(), 400u);
  EXPECT_FALSE(install.tree.Exists("QLX/FILES/AREA1/FILE001.BBS"));
}

TEST_F(Demprif, AShortFilesRaEndsWithReadBeyondTheEnd) {
  const std::map<int, Bytes> areas = {{1, RaArea("Utilities", "d:\\files\\util")}};
  struct Case {
    const char* name;
    size_t records;
    std::string tail;
    size_t path_records, area_records;
    std::string out;
  };
  const Case cases[] = {
      {"three records", 3, "", 203, 3,
       kBanner + Bullet("Creating FILEPATH.QLX from FILES.RA") + Bullet("Creating FILES.QLX from FILES.RA")},
      {"a partial record", 5, std::string(10, 'x'), 5, 0,
       kBanner + Bullet("Creating FILEPATH.QLX from FILES.RA")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    install.tree.Write("QLX/FILES.QLX", "");
    WriteFilesRa(c.records, areas, c.tail);
    harness::RunResult r = Run();
    EXPECT_EQ(r.exit_code, 100);
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find("Runtime error 100 at "), std::string::npos) << r.err;
    EXPECT_EQ(harness::Records(install.tree.Read("QLX/FILEPATH.QLX"), kPathRecord).size(), c.path_records);
    EXPECT_EQ(harness::Records(install.tree.Read("QLX/FILES.QLX"), kAreaRecord).size(), c.area_records);
    EXPECT_FALSE(install.tree.Exists("QLX/FILES/AREA1/FILE001.BBS"));
  }
}

TEST_F(Demprif, ALongFilesRaIsCutTo200Areas) {
  WriteFilesRa(210,
               {{200, RaArea("Last", "d:\\files\\util", 9)}, {201, RaArea("Beyond", "d:\\files\\util", 8)}},
               "partial tail never read");
  harness::RunResult r = Run();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, kFinished);
  std::vector<Bytes> paths = harness::Records(install.tree.Read("QLX/FILEPATH.QLX"), kPathRecord);
  ASSERT_EQ(paths.size(), 400u);
  EXPECT_EQ(paths[199], PathRecord("D:\\FILES\\UTIL\\", 9, {}, 200));
  for (uint16_t k = 201; k <= 400; ++k) EXPECT_EQ(paths[k - 1], EmptyPath(k));
  std::vector<Bytes> areas = harness::Records(install.tree.Read("QLX/FILES.QLX"), kAreaRecord);
  ASSERT_EQ(areas.size(), 400u);
  EXPECT_EQ(areas[200], EmptyArea(201));
  EXPECT_EQ(List("AREA2/FILE200.BBS"), (std::vector<ListEntry>{kArj, kPkz}));
  EXPECT_EQ(install.tree.List("QLX/FILES"), (std::vector<std::string>{"AREA1", "AREA2"}));
}

TEST_F(Demprif, Refusals) {
  WriteFilesRa(200, {});
  const std::string usage = kBanner + "Invalid Command Line Format.\nFormat...\nDEMPRIF <RAPATH>\n";
  harness::RunResult r = RunWith({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, usage);
  r = RunWith({install.tree.path("RA"), "two"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, usage);
  EXPECT_EQ(install.tree.List("QLX/FILES"), std::vector<std::string>{});

  r = RunWith({install.tree.path("NORA")});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + "Can Not Locate FILES.RA\n");
  EXPECT_EQ(install.tree.List("QLX/FILES"), (std::vector<std::string>{"AREA1", "AREA2"}));

  install.tree.MakeDir("QLX/FILEPATH.QLX");
  r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + "Can Not Create FILEPATH.QLX\n");
  EXPECT_FALSE(install.tree.Exists("QLX/FILES.QLX"));

  install.config.file_base_path = install.tree.path("QLX/NOFILES") + "\\";
  r = Run();
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, kBanner + harness::Bytes(kBullet) + "Could Not Find the FileBase Path\n");
}

}  // namespace
}  // namespace filebases_test
