// Each file operation of a small run of every converter failed in turn
// (path not found): the run ends with its refusal or the run-time error of
// that failure, and never reports a finished conversion, crashes or hangs.
// A failed directory search only makes a name look absent, so the run may
// go on and finish, or fail further on.
// Only the creation of a file list in DEMPRIF is tried again and may
// still finish. Of the operations that repeat on one file, the first and
// the last are failed.
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"

namespace filebases_test {
namespace {

struct Operation {
  long number;
  std::string text;  // "N operation path"
};

std::vector<Operation> FirstAndLastOfEach(const std::string& trace_file) {
  std::ifstream trace(trace_file);
  std::map<std::string, std::pair<Operation, Operation>> seen;
  std::vector<std::string> order;
  for (std::string line; std::getline(trace, line);) {
    size_t blank = line.find(' ');
    Operation op{std::stol(line.substr(0, blank)), line};
    std::string key = line.substr(blank + 1);
    if (key.find("CONFIG.") != std::string::npos) continue;  // the start-up's own
    auto it = seen.find(key);
    if (it == seen.end()) {
      seen.emplace(key, std::make_pair(op, op));
      order.push_back(key);
    } else {
      it->second.second = op;
    }
  }
  std::vector<Operation> ops;
  for (const std::string& key : order) {
    ops.push_back(seen[key].first);
    if (seen[key].second.number != seen[key].first.number) ops.push_back(seen[key].second);
  }
  return ops;
}

// `prepare` builds the sources afresh in a new installation, whose runs
// `run` makes.
void FailEachOperation(const std::string& program,
                       const std::function<void(harness::Installation&)>& prepare,
                       const std::vector<std::string>& args_below_root, const std::string& typed = "") {
  auto run = [&](const std::map<std::string, std::string>& env) {
    harness::Installation install;
    prepare(install);
    install.WriteConfig();
    harness::RunOptions options = install.Options();
    for (const auto& [name, value] : env) options.env[name] = value;
    options.env["QLX_DRIVE_D"] = install.tree.path("D");
    options.stdin_text = typed;
    std::vector<std::string> args;
    for (const std::string& a : args_below_root) args.push_back(install.tree.path(a));
    std::string trace = install.tree.path("trace.txt");
    if (env.empty()) options.env["QLX_FAULT_TRACE"] = trace;
    harness::RunResult r = harness::Run(program, args, options);
    return std::make_pair(r, env.empty() ? FirstAndLastOfEach(trace) : std::vector<Operation>{});
  };
  auto [clean, ops] = run({});
  ASSERT_EQ(clean.exit_code, 0) << clean.err;
  ASSERT_NE(clean.out.find("Finished Conversion"), std::string::npos);
  ASSERT_FALSE(ops.empty());

  for (const Operation& op : ops) {
    SCOPED_TRACE(op.text);
    auto [r, unused] = run({{"QLX_FAULT_AT", std::to_string(op.number)}, {"QLX_FAULT_ERROR", "3"}});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0) << r.err;
    bool finished = r.out.find("Finished Conversion") != std::string::npos;
    bool search = op.text.find(" search ") != std::string::npos;
    bool retried = program == "demprif" && op.text.find(" create ") != std::string::npos &&
                   op.text.find(".BBS") != std::string::npos;
    if (r.exit_code == 0) {
      // A failed search only makes a name look absent.
      EXPECT_TRUE(search || retried || (!finished && r.out.find("Can Not") != std::string::npos))
          << r.out;
    } else {
      // What a name that looked absent leads to may fail in its own way
      // (a directory made where one exists).
      if (!search) {
        EXPECT_EQ(r.exit_code, 3) << r.err;
      }
      EXPECT_NE(r.err.find("Runtime error " + std::to_string(r.exit_code) + " at "), std::string::npos)
          << r.err;
      EXPECT_FALSE(finished);
    }
  }
}

TEST(FaultInjection, Hurmold) {
  FailEachOperation(
      "hurmold",
      [](harness::Installation& install) {
        install.tree.Write("RBBS/LIDX.DEF", "c:\\one\r\nc:\\two\r\n");
        install.tree.Write("RBBS/DIR.CAT", "\"X\",\"3\",\"Three\"\r\n\"X\",\"4\",\"Four\"\r\n");
      },
      {"RBBS"});
}

TEST(FaultInjection, Grintal) {
  FailEachOperation(
      "grintal",
      [](harness::Installation& install) {
        install.tree.Write("QLX/FILES/AREA1/FILE001.BBS", "");
        install.tree.Write("RBBS/MASTER.DIR",
                           "A.ZIP               1  01-01-90  first                                            1\r\n"
                           "B.ZIP               2  01-01-90  second                                         ABC\r\n"
                           "C.ZIP               3  01-01-90  third                                            1\r\n");
      },
      {"RBBS/MASTER.DIR"});
}

// A file list that is there but whose search fails is never taken for a
// missing one: creating it anew would drop the records it holds.
TEST(FaultInjection, GrintalKeepsAListWhoseSearchFailed) {
  const Bytes old_records = Bytes(kListRecord, 'o') + Bytes(kListRecord, 'p');
  const std::string line = std::string("A.ZIP               1  01-01-90  first") + std::string(37, ' ') + "  1\r\n";
  auto run = [&](const std::map<std::string, std::string>& env, harness::Bytes& list_after) {
    harness::Installation install;
    install.tree.Write("QLX/FILES/AREA1/FILE001.BBS", old_records);
    install.tree.Write("RBBS/MASTER.DIR", line);
    install.WriteConfig();
    harness::RunOptions options = install.Options();
    for (const auto& [name, value] : env) options.env[name] = value;
    harness::TempTree scratch;
    if (env.empty()) options.env["QLX_FAULT_TRACE"] = scratch.path("trace.txt");
    harness::RunResult r = harness::Run("grintal", {install.tree.path("RBBS/MASTER.DIR")}, options);
    list_after = install.tree.Read("QLX/FILES/AREA1/FILE001.BBS");
    long search = 0;
    std::ifstream trace(scratch.path("trace.txt"));
    for (std::string op; std::getline(trace, op);)
      if (op.find(" search ") != std::string::npos && op.find("FILE001.BBS") != std::string::npos) search = std::stol(op);
    return std::make_pair(r, search);
  };
  harness::Bytes list;
  auto [clean, search] = run({}, list);
  ASSERT_EQ(clean.exit_code, 0) << clean;
  ASSERT_EQ(list.size(), 3 * kListRecord);
  ASSERT_GT(search, 0);

  auto [failed, unused] = run({{"QLX_FAULT_AT", std::to_string(search)}, {"QLX_FAULT_ERROR", "5"}}, list);
  EXPECT_EQ(failed.exit_code, 5) << failed;
  EXPECT_NE(failed.err.find("Runtime error 5 at search "), std::string::npos) << failed;
  EXPECT_EQ(failed.out.find("Finished Conversion"), std::string::npos) << failed;
  EXPECT_EQ(list, old_records);
}

TEST(FaultInjection, Demprif) {
  FailEachOperation(
      "demprif",
      [](harness::Installation& install) {
        install.tree.Write("D/UTIL/ARJ.EXE", "12345");
        install.tree.Write("D/UTIL/FILES.BBS", "ARJ.EXE      Archiver\r\n");
        Bytes ra = RaArea("Utilities", "d:\\util") + RaArea("Second", "d:\\util");
        for (int n = 3; n <= 200; ++n) ra += RaArea("", "");
        install.tree.Write("RA/FILES.RA", ra);
      },
      {"RA"}, "20\n");
}

}  // namespace
}  // namespace filebases_test
