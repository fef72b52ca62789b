// Runs at the same time: two GRINTAL runs appending to the same file lists,
// some of which neither finds at its start, lose no record and cut none.
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"
#include "tests/robustness/robustness.h"

namespace robustness {
namespace {

using filebases_test::ListEntries;
using filebases_test::ListEntry;

constexpr int kLines = 1500;
constexpr int kCategories = 6;  // areas 1 to 6, in turn

TEST(ConcurrentGrintal, TwoRunsAppendingToTheSameListsLoseNoRecord) {
  harness::Installation q;
  for (const char* dir : {"QLX/FILES/AREA1", "QLX/FILES/AREA2", "QLX/FILES/AREA3", "QLX/FILES/AREA4"})
    q.tree.MakeDir(dir);
  // Area 1 has a list from before; the others are made by whichever run
  // comes first.
  q.tree.Write("QLX/FILES/AREA1/FILE001.BBS",
               filebases_test::ListRecord({"OLD.ZIP", "from before", 1, harness::Packed(1990, 1, 1)}));
  for (const char* run : {"A", "B"}) {
    std::string master;
    for (int i = 0; i < kLines; ++i)
      master += MasterLine(std::string(run) + std::to_string(i) + ".ZIP", i, std::string("run ") + run,
                           1 + i % kCategories) +
                "\r\n";
    q.tree.Write(std::string("RBBS/") + run + ".DIR", master);
  }
  q.WriteConfig();
  const auto sources = q.SourceSnapshot();

  harness::RunResult results[2];
  {
    std::thread a([&] { results[0] = harness::Run("grintal", {q.tree.path("RBBS/A.DIR")}, q.Options()); });
    std::thread b([&] { results[1] = harness::Run("grintal", {q.tree.path("RBBS/B.DIR")}, q.Options()); });
    a.join();
    b.join();
  }
  for (const auto& r : results) EXPECT_EQ(r.exit_code, 0) << r;

  for (int area = 1; area <= kCategories; ++area) {
    SCOPED_TRACE("area " + std::to_string(area));
    std::string name = "QLX/FILES/AREA1/FILE00" + std::to_string(area) + ".BBS";
    std::vector<ListEntry> entries = ListEntries(q.tree.Read(name));  // whole records only
    // Each run's records in its own order, all of them, and nothing else.
    std::map<std::string, std::vector<std::string>> by_run;
    for (const ListEntry& e : entries) by_run[e.description].push_back(e.name);
    std::map<std::string, std::vector<std::string>> expected;
    if (area == 1) expected["from before"] = {"OLD.ZIP"};
    for (const char* run : {"A", "B"})
      for (int i = area - 1; i < kLines; i += kCategories)
        expected[std::string("run ") + run].push_back(std::string(run) + std::to_string(i) + ".ZIP");
    EXPECT_EQ(by_run, expected);
    if (area == 1 && !entries.empty()) {
      EXPECT_EQ(entries[0].name, "OLD.ZIP");
    }
  }
  EXPECT_EQ(q.SourceSnapshot().size(), sources.size());
}

}  // namespace
}  // namespace robustness
