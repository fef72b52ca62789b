/*
 * Runs a program once undisturbed and records its operations, then again on a fresh tree for each
 * selected operation and error, and compares every such run with the first. RunOnce builds the
 * tree, takes a snapshot on either side of the run and reads the trace; SweepProgram picks
 * operations by trace number and hands that number to the run that is to fail. CheckEnding judges
 * exit code and console output, CheckFiles the files left behind. The comparison rests on a run
 * repeating the full run's operations up to the failure.
 */
#include "tests/sweep/sweep.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>

#include <gtest/gtest.h>

// The sweep forks thousands of runs; each fork copies the test process's
// page tables, which AddressSanitizer's quarantine of freed memory would
// otherwise grow to hundreds of megabytes. The programs run keep theirs.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=1"; }
#endif

namespace sweep {
namespace {

// Folds ASCII letters only and ignores the locale, so bytes above 127 in a path compare as they
// are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every spelling of the root, in any case, becomes '~'.
std::string WithoutRoot(const std::string& text, const std::string& root) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // With root "/tmp/a", the text "/TMP/A/QLX" becomes "~/QLX". The root must not be empty: a
    // match moves i on by the root's length.
    bool at_root = i + root.size() <= text.size();
    for (size_t j = 0; at_root && j < root.size(); ++j) at_root = Lower(text[i + j]) == Lower(root[j]);
    if (at_root) {
      out += '~';
      i += root.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

std::vector<Operation> ReadTrace(const std::string& file) {
  std::vector<Operation> ops;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find(' ');
    // Without a first space, a + 1 wraps round to 0 and this search finds nothing either; the test
    // below covers both cases.
    size_t b = line.find(' ', a + 1);
    if (a == std::string::npos || b == std::string::npos) {
      ADD_FAILURE() << "trace line without operation and path: " << line;
      continue;
    }
    // Only the first two spaces separate fields, so a path keeps its own spaces: "12 open A B.TXT"
    // gives 12, "open" and "A B.TXT".
    ops.push_back({std::stol(line.substr(0, a)), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return ops;
}

// Every regular file below the root with its bytes and modification time,
// read in one piece per file (thousands of runs take a snapshot twice).
Files Snapshot(const std::string& root) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes bytes(static_cast<size_t>(entry.file_size()), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    struct stat st;
    // In nanoseconds, so that a file rewritten with the same bytes still shows as changed; 0 when
    // stat fails. The seconds are widened to 64 bits before they are multiplied.
    int64_t mtime = stat(entry.path().c_str(), &st) == 0
                        ? int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec
                        : 0;
    // The key is relative to the root because snapshots of runs with different roots are compared
    // name by name.
    files[std::filesystem::relative(entry.path(), root).string()] = {std::move(bytes), mtime};
  }
  return files;
}

}  // namespace

// One '/' for every run of separators.
std::string RulePath(const std::string& path, const std::string& root) {
  std::string out;
  for (char c : WithoutRoot(path, root)) {
    if (c == '\\') c = '/';
    // Runs after the backslash has been turned, so mixed separators shrink too: with root
    // "/tmp/a", "/tmp/a/QLX\\/USERS" becomes "~/QLX/USERS".
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  return out;
}

std::string WithoutLinuxPath(const std::string& err) {
  // The path is matched lazily so that the optional group can take the parentheses at the end; a
  // greedy match would swallow them. "Runtime error 5 at open X (/tmp/x).\n" becomes "Runtime
  // error 5 at open X.\n". Text that is not exactly one such line comes back unchanged.
  static const std::regex kLinuxPath("^(Runtime error [0-9]+ at [a-z]+ .*?)( \\([^()]*\\))?\\.\n$");
  std::smatch m;
  return std::regex_match(err, m, kLinuxPath) ? m[1].str() + ".\n" : err;
}

bool Matches(const std::string& pattern, const std::string& text) {
  return fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

RunRecord RunOnce(const Program& program, const std::map<std::string, std::string>& fault_env,
                  bool want_trace) {
  RunRecord run;
  harness::Installation install;
  install.WriteConfig();
  program.build(install);
  // Comes after build has worked on the installation and before the first snapshot, so this write
  // counts as part of what the run found, not as a change made by it.
  install.WriteConfig();
  run.root = install.tree.root();
  run.before = Snapshot(run.root);

  harness::TempTree scratch;  // the trace stays out of the tree
  harness::RunOptions options = install.Options();
  for (const auto& [name, value] : program.env) {
    std::string v = value;
    // Searches from the start after each replacement, so the loop ends only because the root
    // itself holds no '~'.
    for (size_t at; (at = v.find('~')) != std::string::npos;) v.replace(at, 1, run.root);
    options.env[name] = v;
  }
  // Set after the program's own variables, so a fault setting wins over one of the same name.
  for (const auto& [name, value] : fault_env) options.env[name] = value;
  if (want_trace) options.env["QLX_FAULT_TRACE"] = scratch.path("trace.txt");
  options.stdin_text = program.stdin_text;
  options.timeout_seconds = 20;
  run.result = harness::Run(program.name, program.args(install), options);
  run.after = Snapshot(run.root);
  if (want_trace) run.trace = ReadTrace(scratch.path("trace.txt"));
  // Comes after the second snapshot, so nothing the check does to the tree can show up as the
  // program's work.
  if (program.check_tree) program.check_tree(install.tree);
  return run;
}

namespace {

const Target* TargetOf(const Program& program, const std::string& relative) {
  // The first matching pattern wins, so a narrow pattern must stand before a wider one. The
  // pointer leads into the program's table and is valid only as long as that is.
  for (const Target& t : program.targets)
    if (Matches(t.pattern, relative)) return &t;
  return nullptr;
}

bool Varies(const Target& t, size_t offset_in_record) {
  // The range excludes its end: {4, 2} covers offsets 4 and 5.
  for (auto [offset, count] : t.varying)
    if (offset_in_record >= offset && offset_in_record < offset + count) return true;
  return false;
}

// Equal but for the bytes that vary from run to run.
bool SameBytes(const Bytes& a, const Bytes& b, const Target& t) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  // The remainder gives the offset within the record: byte 260 of a file with 128-byte records is
  // offset 4 of its third record. The record size must therefore not be 0.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !Varies(t, i % t.record_size)) return false;
  return true;
}

bool IsPrefix(const Bytes& part, const Bytes& whole, const Target& t) {
  // The cut starts at byte 0, so offsets within records stay right for the varying bytes. An empty
  // part is a prefix of anything.
  return part.size() <= whole.size() && SameBytes(part, whole.substr(0, part.size()), t);
}

const Bytes* Find(const Files& files, const std::string& relative) {
  auto it = files.find(relative);
  // Null means that the file is absent, which callers keep apart from a file of no bytes.
  return it == files.end() ? nullptr : &it->second.first;
}

// The size a record file must have after operation `failed` failed, when
// every record written before it reached the disk: the records written
// since the run created the file, or since it was opened on the file it
// found. Nothing when the run did not write the file before.
std::optional<uint64_t> SizeBefore(const std::vector<Operation>& trace, long failed,
                                   const std::string& relative, const std::string& root, const Target& target,
                                   const Bytes* before) {
  const std::string path = "~/" + relative;
  bool created = false, written = false;
  uint64_t records = 0;
  for (const Operation& op : trace) {
    // Trace numbers ascend, and the failed operation itself does not count as done.
    if (op.number >= failed) break;
    // The name on disk serves as the pattern because the program may have spelt the path in
    // another case.
    if (!Matches(path, RulePath(op.path, root))) continue;
    if (op.kind == "create") {
      created = true;
      // Creating the file empties it, so records written earlier in the run no longer count.
      records = 0;
    } else if (op.kind == "write") {
      written = true;
      ++records;
    }
  }
  if (!written) return std::nullopt;
  // Each write counts as one whole record. With 256 bytes found, 128-byte records and three
  // writes, the size is 256 + 384 = 640, or 384 if the run created the file.
  return (created || before == nullptr ? 0 : before->size()) + records * target.record_size;
}

// What the failed run left in the tree: sources untouched, targets whole
// records and a clean prefix of the full run's (or equal to it where the
// run is expected to be the full run). Where the run ends at the failed
// operation, every record written before it is on disk.
void CheckFiles(const Program& program, const RunRecord& full, const RunRecord& run, const Operation& failed,
                Ending ending) {
  // The union of the three snapshots, so that a file that vanished or was never written is judged
  // as well as one that is there.
  std::set<std::string> names;
  for (const Files* f : {&run.before, &run.after, &full.after})
    for (const auto& entry : *f) names.insert(entry.first);

  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Target* target = TargetOf(program, name);
    const Bytes* before = Find(run.before, name);
    const Bytes* now = Find(run.after, name);
    const Bytes* whole = Find(full.after, name);
    if (target == nullptr) {
      if (before == nullptr) {
        ADD_FAILURE() << "a file no target pattern names";
      } else if (now == nullptr || *now != *before ||
                 run.after.at(name).second != run.before.at(name).second) {
        ADD_FAILURE() << "a source file was changed";
      }
      continue;
    }
    // If the file was not there before either, its name can only come from the full run, so its
    // absence is fine unless this run should equal the full one.
    if (now == nullptr) {
      EXPECT_EQ(before, nullptr) << "a file was removed";
      EXPECT_NE(ending, Ending::kSame) << "the full run writes this file";
      continue;
    }
    if (whole == nullptr) {
      ADD_FAILURE() << "a file the full run does not write";
      continue;
    }
    if (ending == Ending::kSame) {
      EXPECT_TRUE(SameBytes(*now, *whole, *target)) << "differs from the full run's";
      continue;
    }
    // A record size of 1 says nothing about how many bytes a write carried, and rewriting in place
    // does not make a file grow, so neither can be counted. The count uses the full run's trace,
    // as the failed run records none.
    if (ending == Ending::kRunTimeError && target->record_size > 1 && !target->before_rewrite) {
      if (std::optional<uint64_t> size =
              SizeBefore(full.trace, failed.number, name, full.root, *target, before)) {
        EXPECT_EQ(now->size(), *size) << "the records written before the failure are not all on disk";
      }
    }
    // Stands after the size check, so a file left unchanged although records should have reached
    // it still fails there.
    if (before != nullptr && *now == *before) continue;  // not touched
    EXPECT_EQ(now->size() % target->record_size, 0u)
        << "ends inside a record of " << target->record_size << " bytes: " << now->size();
    // Only where the full run kept the old contents at the front must the failed run keep them
    // too; a file the full run replaces may lose them.
    const bool extended = before != nullptr && IsPrefix(*before, *whole, *target);
    if (extended) {
      EXPECT_TRUE(IsPrefix(*before, *now, *target)) << "lost what it held before the run";
    }
    if (target->before_rewrite) {
      EXPECT_LE(now->size(), whole->size());
      const size_t size = target->record_size;
      // A run that stops midway leaves some records rewritten and others not, so each is judged by
      // itself. Only records complete in both files are compared.
      for (size_t at = 0; at + size <= now->size() && at + size <= whole->size(); at += size) {
        const Bytes record = now->substr(at, size), full_record = whole->substr(at, size);
        EXPECT_TRUE(SameBytes(record, full_record, *target) ||
                    SameBytes(record, target->before_rewrite(full_record), *target))
            << "record " << at / size << " is neither the full run's nor its earlier form";
      }
    } else if (ending != Ending::kPassedOver) {
      // Not asked of a run that passed a name over: it may lack a record in the middle, and then
      // what follows no longer lines up with the full run's.
      EXPECT_TRUE(IsPrefix(*now, *whole, *target))
          << "not a prefix of the full run's (" << now->size() << " of " << whole->size() << " bytes)";
    }
  }
}

bool Has(const std::string& s, const std::string& part) {
  // An empty part counts as not found, so "closing line must not appear" holds for programs
  // without one. Where the line must appear, callers test for an empty one first.
  return !part.empty() && s.find(part) != std::string::npos;
}

// Lines on standard error beside the run-time error are the program's own:
// "<program>: ...". The first of them, when `first_has` is given, holds it.
void ExpectOwnLines(const std::string& program, const std::string& err, const std::string& first_has = "") {
  EXPECT_FALSE(err.empty()) << "nothing on standard error";
  size_t at = 0;
  for (size_t end; at < err.size(); at = end + 1) {
    end = err.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "a line without its end: " << err.substr(at);
    const std::string line = err.substr(at, end - at);
    EXPECT_EQ(line.rfind(program + ": ", 0), 0u) << line;
    if (at == 0 && !first_has.empty()) {
      EXPECT_TRUE(Has(line, first_has)) << "no \"" << first_has << "\": " << line;
    }
  }
}

void CheckEnding(const Program& program, const RunRecord& full, const RunRecord& run, const Operation& op,
                 int error, const Expect& expect) {
  const harness::RunResult& r = run.result;
  const std::string out = WithoutRoot(r.out, run.root), err = WithoutRoot(r.err, run.root);
  const std::string full_out = WithoutRoot(full.result.out, full.root);
  switch (expect.ending) {
    case Ending::kRunTimeError: {
      // The operation comes from the full run's trace, so its path holds that run's root and is
      // normalised with it, while the error text is normalised with this run's root.
      const std::string message =
          "Runtime error " + std::to_string(error) + " at " + op.kind + " " + op.path + ".\n";
      EXPECT_EQ(r.exit_code, error) << r;
      EXPECT_EQ(WithoutLinuxPath(err), WithoutRoot(message, full.root)) << r;
      EXPECT_FALSE(Has(r.out, program.closing)) << "reported success\n" << r;
      // Also fails when this run printed more than the full run, since the cut is then shorter
      // than the output.
      EXPECT_EQ(full_out.substr(0, out.size()), out) << "console output is no prefix of the full run's";
      break;
    }
    case Ending::kRefusal:
      EXPECT_EQ(r.exit_code, expect.exit_code) << r;
      EXPECT_TRUE(Has(out, expect.text)) << "missing \"" << expect.text << "\"\n" << r;
      // A file or folder that is not there is said to be not found; any
      // other failure is named by its DOS error.
      ExpectOwnLines(program.name, r.err,
                     error == 2 || error == 3 ? "not found" : "(DOS error " + std::to_string(error) + ")");
      EXPECT_FALSE(Has(r.out, program.closing)) << "reported success\n" << r;
      break;
    case Ending::kSame:
      EXPECT_EQ(r.exit_code, 0) << r;
      EXPECT_EQ(out, full_out);
      EXPECT_EQ(err, WithoutRoot(full.result.err, full.root));
      break;
    case Ending::kPassedOver:
      EXPECT_EQ(r.exit_code, 0) << r;
      EXPECT_TRUE(program.closing.empty() || Has(r.out, program.closing)) << r;
      ExpectOwnLines(program.name, r.err);
      // Takes the last line: the search starts before the final line end, so "a\nb\n" gives "b\n".
      // With a single line nothing is found, and npos + 1 is 0, the start of the text.
      EXPECT_TRUE(Has(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1), " passed over"))
          << "no summary at the end\n"
          << r;
      break;
    case Ending::kFailsLater: {
      static const std::regex kMessage("Runtime error ([0-9]+) at ([a-z]+) (.*)\\.\n");
      std::smatch m;
      const std::string wanted_kind = expect.text.substr(0, expect.text.find(' '));
      const std::string wanted_path = expect.text.substr(expect.text.find(' ') + 1);
      const std::string last = WithoutLinuxPath(r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1));
      // Must come before the groups are used, since they are filled only by a match.
      if (!std::regex_match(last, m, kMessage)) {
        ADD_FAILURE() << "no run-time error\n" << r;
        break;
      }
      EXPECT_EQ(r.exit_code, std::stoi(m[1])) << r;
      EXPECT_NE(r.exit_code, 0);
      EXPECT_EQ(m[2].str(), wanted_kind) << r;
      EXPECT_TRUE(Matches(wanted_path, RulePath(m[3], run.root))) << r;
      EXPECT_FALSE(Has(r.out, program.closing)) << "reported success\n" << r;
      break;
    }
  }
}

std::optional<Expect> ExpectFor(const Program& program, const Operation& op, const std::string& root) {
  const std::string path = RulePath(op.path, root);
  // Rules are tried in table order, so an exception must stand before the general rule it departs
  // from.
  for (const Rule& rule : program.rules)
    if (rule.operation == op.kind && Matches(rule.pattern, path)) return rule.expect;
  if (op.kind == "search") return std::nullopt;
  return RunTimeError();
}

// The errors an operation is failed with: a read beyond the end for reads,
// a disk write error and a denied access for writes, a denied access for
// every other operation.
std::vector<int> ErrorsFor(const Operation& op) {
  if (op.kind == "read") return {100};
  if (op.kind == "write") return {101, 5};
  return {5};
}

// Of the operations of one kind on one path, the first and the last.
bool FirstOrLast(const std::vector<Operation>& trace, const Operation& op, const std::string& root) {
  const std::string path = RulePath(op.path, root);
  // 0 stands for "none seen yet", which works because operations are numbered from 1.
  long first = 0, last = 0;
  for (const Operation& o : trace) {
    // Spellings that differ only in separators count as one path; below the root, a difference in
    // case makes two.
    if (o.kind != op.kind || RulePath(o.path, root) != path) continue;
    if (first == 0) first = o.number;
    last = o.number;
  }
  return op.number == first || op.number == last;
}

}  // namespace

const Program& ProgramNamed(std::string_view name) {
  for (const Program& p : Programs())
    if (p.name == name) return p;
  ADD_FAILURE() << "no program " << name << " in the sweep";
  // The failure is already recorded; the first program is returned only because a reference must
  // refer to something. The table must not be empty.
  return Programs().front();
}

void SweepProgram(const Program& program, const Selection& selection) {
  const RunRecord full = RunOnce(program, {}, true);
  ASSERT_EQ(full.result.exit_code, 0) << full.result;
  ASSERT_TRUE(program.closing.empty() || Has(full.result.out, program.closing)) << full.result;
  // With an empty trace the loops below would run nothing and the test would pass.
  ASSERT_FALSE(full.trace.empty());
  // Every operation of the trace must be one the rules can judge.
  for (const Operation& op : full.trace) {
    // Checked for the whole trace before the first injected run, so a missing rule shows at once
    // in every shard, and the optional can be dereferenced below.
    ASSERT_TRUE(ExpectFor(program, op, full.root).has_value())
        << "no rule for " << op.kind << " " << RulePath(op.path, full.root);
  }

  size_t runs = 0;
  for (const Operation& op : full.trace) {
    // Deals the operations out in turn: with 4 shards, shard 1 takes operations 2, 6, 10 and so
    // on.
    if ((op.number - 1) % program.shards != selection.shard) continue;
    if (selection.first_and_last && !FirstOrLast(full.trace, op, full.root)) continue;
    const Expect expect = *ExpectFor(program, op, full.root);
    for (int error : selection.errors.empty() ? ErrorsFor(op) : selection.errors) {
      SCOPED_TRACE(std::to_string(op.number) + " " + op.kind + " " + RulePath(op.path, full.root) +
                   " failed with error " + std::to_string(error));
      const RunRecord run = RunOnce(
          program, {{"QLX_FAULT_AT", std::to_string(op.number)}, {"QLX_FAULT_ERROR", std::to_string(error)}},
          false);
      ++runs;
      const harness::RunResult& r = run.result;
      // A run that hung or was killed has no ending the rules could judge, so the sweep of this
      // shard stops here.
      ASSERT_FALSE(r.timed_out) << r;
      ASSERT_EQ(r.signal, 0) << r;
      ASSERT_GE(r.exit_code, 0) << r;
      CheckEnding(program, full, run, op, error, expect);
      CheckFiles(program, full, run, op, expect.ending);
    }
  }
  std::cout << program.name << ": K = " << full.trace.size() << " operations, " << runs
            << " injected runs in shard " << selection.shard + 1 << " of " << program.shards << '\n';
}

namespace {

// The program is an index into Programs(); the shard counts from 0 and is shown counting from 1.
struct Shard {
  size_t program;
  int shard;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Shard.
void PrintTo(const Shard& s, std::ostream* os) {
  *os << Programs()[s.program].name << " shard " << s.shard + 1;
}

class FaultSweep : public ::testing::TestWithParam<Shard> {};

TEST_P(FaultSweep, EveryOperationFailedOnce) {
  const Shard& s = GetParam();
  SweepProgram(Programs()[s.program], {.shard = s.shard, .errors = {}, .first_and_last = false});
}

std::vector<Shard> AllShards() {
  std::vector<Shard> shards;
  for (size_t i = 0; i < Programs().size(); ++i)
    for (int s = 0; s < Programs()[i].shards; ++s) shards.push_back({i, s});
  return shards;
}

INSTANTIATE_TEST_SUITE_P(Suite, FaultSweep, ::testing::ValuesIn(AllShards()), [](const auto& test) {
  const Program& p = Programs()[test.param.program];
  // Test names must be unique within the suite: a program with one shard keeps its plain name,
  // while shard index 1 of 4 adds "_2of4".
  if (p.shards == 1) return p.name;
  return p.name + "_" + std::to_string(test.param.shard + 1) + "of" + std::to_string(p.shards);
});

}  // namespace
}  // namespace sweep
