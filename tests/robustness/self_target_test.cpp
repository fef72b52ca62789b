// A run whose target is one of its own sources, end to end: reached
// through a hard link, a symbolic link or another spelling of the name,
// every program refuses with one line and exit code 1 before it writes
// anything. The whole tree, the file that is both included, must be as it
// was: a run that empties or extends its own source destroys what it was
// to convert.
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/upcase.h"
#include "tests/filebases/file_base_records.h"
#include "tests/harness/harness.h"
#include "tests/robustness/robustness.h"

namespace robustness {
namespace {

using harness::Installation;
using harness::RunResult;

// Makes the link's folder first, so `link_name` needs a slash. A failed ASSERT leaves only this
// helper; ExpectRefusal looks for it after the case is built.
void HardLink(Installation& q, const std::string& existing, const std::string& link_name) {
  q.tree.MakeDir(link_name.substr(0, link_name.find_last_of('/')));
  ASSERT_EQ(link(q.tree.path(existing).c_str(), q.tree.path(link_name).c_str()), 0) << link_name;
}

// Unlike link(), symlink() also succeeds when `existing` is missing, so a case has to write that
// file itself.
void SymLink(Installation& q, const std::string& existing, const std::string& link_name) {
  q.tree.MakeDir(link_name.substr(0, link_name.find_last_of('/')));
  ASSERT_EQ(symlink(q.tree.path(existing).c_str(), q.tree.path(link_name).c_str()), 0) << link_name;
}

// A file of the system directory as the programs name it: the directory
// from QLX, upper-cased, with a backslash.
std::string SystemFile(const Installation& q, const std::string& name) {
  // Only the directory is upper-cased here; `name` is used as given, so callers pass it in the
  // capitals the refusal shows.
  return dos::UpCase(q.system_dir()) + "\\" + name;
}

// Records of 315 bytes that hold nothing but a name at offset 0: "USER 0", "USER 1" and so on.
Bytes SpitfireUsers(int count) {
  Bytes file;
  for (int i = 0; i < count; ++i) {
    Bytes r(315, '\0');
    harness::PutText(r, 0, "USER " + std::to_string(i));
    file += r;
  }
  return file;
}

// FILES.RA of 200 areas: the named directories first, the rest undefined.
Bytes FilesRa(const std::vector<std::string>& directories) {
  Bytes ra;
  // The position in the list is the area number less one: {"d:\\one", "d:\\two"} defines areas 1
  // and 2 and leaves 198 undefined.
  for (size_t i = 0; i < directories.size(); ++i)
    ra += filebases_test::RaArea("Area " + std::to_string(i + 1), directories[i]);
  for (size_t i = directories.size(); i < 200; ++i) ra += filebases_test::RaArea("", "");
  return ra;
}

// All 200 areas are named, in records of 128 bytes, which makes 25600 bytes.
Bytes MessagesRa() {
  Bytes ra;
  for (int i = 1; i <= 200; ++i) {
    Bytes r(128, '\0');
    harness::PutText(r, 0, "Area " + std::to_string(i));
    ra += r;
  }
  return ra;
}

// A standard menu: a header and two items.
Bytes StandardMenu() {
  // Three records of 167 bytes. Byte 0 is 3 in the header and 1 in the items; the text starts at
  // offset 7 in each.
  Bytes menu;
  for (int i = 0; i < 3; ++i) {
    Bytes r(167, '\0');
    harness::PutU8(r, 0, i == 0 ? 3 : 1);
    harness::PutText(r, 7, i == 0 ? "Main" : "Item " + std::to_string(i));
    menu += r;
  }
  return menu;
}

std::string MasterLines() {
  // Area 2's line stands first: a refusal that came with area 1's line
  // would find area 2's list already extended.
  return MasterLine("B.ZIP", 10, "second area", 2) + "\r\n" + MasterLine("A.ZIP", 10, "first area", 1) +
         "\r\n" + MasterLine("C.ZIP", 10, "odd category", 999) + "\r\n";
}

// Paths are known only once an Installation exists, and each case gets a new one, so build, args
// and shown are functions of it rather than finished strings.
struct Case {
  const char* name;
  const char* program;
  // Writes the sources and targets and makes the two names meet; runs
  // after CONFIG.QLX is written.
  std::function<void(Installation&)> build;
  std::function<std::vector<std::string>(const Installation&)> args;
  // Spelled as on the disk, with slashes and the real letter case, because the test reads the file
  // by this name; `shown` gives the DOS spelling instead.
  std::string self;                                       // the file that is both, relative to the root
  std::function<std::string(const Installation&)> shown;  // the target as the refusal names it
};

std::vector<Case> Cases() {
  // Makes an args function: the `relative` names become full paths, then the `plain` ones follow
  // unchanged. below_root({"DL"}, {"1"}) yields the path of DL and then "1". The lists are
  // captured by value because the function outlives this call.
  const auto below_root = [](std::vector<std::string> relative, std::vector<std::string> plain = {}) {
    return [relative, plain](const Installation& q) {
      std::vector<std::string> args;
      for (const std::string& r : relative) args.push_back(q.tree.path(r));
      args.insert(args.end(), plain.begin(), plain.end());
      return args;
    };
  };
  return {
      // The user base converters have long refused their own source (the
      // user base tests show it); the configuration is new to them.
      {"LASTCOMB.BBS a hard link to CONFIG.QLX", "kolvaru",
       [](Installation& q) {
         // The user file is an ordinary source. What meets the target is the configuration, which
         // the program reads as well.
         q.tree.Write("RBBS/USERS.DEF", RbbsUsers(2));
         HardLink(q, "QLX/CONFIG.QLX", "QLX/USERS/LASTCOMB.BBS");
       },
       below_root({"RBBS/USERS.DEF"}), "QLX/CONFIG.QLX",
       [](const Installation& q) { return q.config.user_base_path + "LASTCOMB.BBS"; }},
      {"users.bbs a symbolic link to CONFIG.QLX", "vambelu",
       [](Installation& q) {
         q.tree.Write("SF/SFUSERS.DAT", SpitfireUsers(2));
         // The link is named in small letters while the refusal says USERS.BBS, so the target must
         // be found whatever its letter case.
         SymLink(q, "QLX/CONFIG.QLX", "QLX/USERS/users.bbs");
       },
       below_root({"SF"}), "QLX/CONFIG.QLX",
       [](const Installation& q) { return q.config.user_base_path + "USERS.BBS"; }},
      {"FILES.RA a hard link to FILES.QLX", "demprif",
       [](Installation& q) {
         // The contents are a full FILES.RA of undefined areas, since the program reads this same
         // file as its source.
         q.tree.Write("QLX/FILES.QLX", FilesRa({}));
         HardLink(q, "QLX/FILES.QLX", "RA/FILES.RA");
       },
       below_root({"RA"}), "QLX/FILES.QLX", [](const Installation& q) { return SystemFile(q, "FILES.QLX"); }},
      {"an area's FILES.BBS a symbolic link to FILEPATH.QLX", "demprif",
       [](Installation& q) {
         // ExpectRefusal maps drive D to the root of the tree, so d:\dl is the folder DL written
         // below.
         q.tree.Write("RA/FILES.RA", FilesRa({"d:\\dl"}));
         q.tree.Write("DL/A.ZIP", "a");
         q.tree.Write("QLX/FILEPATH.QLX", "A.ZIP        listed\r\n");
         SymLink(q, "QLX/FILEPATH.QLX", "DL/FILES.BBS");
       },
       below_root({"RA"}), "QLX/FILEPATH.QLX",
       [](const Installation& q) { return SystemFile(q, "FILEPATH.QLX"); }},
      {"area 1's FILES.BBS a hard link to area 2's file list", "demprif",
       [](Installation& q) {
         // The clash crosses areas: the list that area 1 is read from is the one area 2 is written
         // to. Comparing each area's source with its own target alone would miss it.
         q.tree.Write("RA/FILES.RA", FilesRa({"d:\\one", "d:\\two"}));
         q.tree.Write("ONE/A.ZIP", "a");
         q.tree.Write("TWO/B.ZIP", "b");
         q.tree.Write("TWO/FILES.BBS", "B.ZIP        second\r\n");
         q.tree.Write("QLX/FILES/AREA1/FILE002.BBS", "A.ZIP        first\r\n");
         HardLink(q, "QLX/FILES/AREA1/FILE002.BBS", "ONE/FILES.BBS");
       },
       below_root({"RA"}), "QLX/FILES/AREA1/FILE002.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE002.BBS"; }},
      {"LIDX.DEF a symbolic link to FILEPATH.QLX", "hurmold",
       [](Installation& q) {
         q.tree.Write("QLX/FILEPATH.QLX", "c:\\one\r\n");
         SymLink(q, "QLX/FILEPATH.QLX", "RBBS/LIDX.DEF");
       },
       below_root({"RBBS"}), "QLX/FILEPATH.QLX",
       [](const Installation& q) { return SystemFile(q, "FILEPATH.QLX"); }},
      {"DIR.CAT a hard link to files.qlx", "hurmold",
       [](Installation& q) {
         q.tree.Write("RBBS/LIDX.DEF", "c:\\one\r\n");
         // Small letters on the disk, capitals in the refusal: the existing file has to be
         // recognised as the target FILES.QLX.
         q.tree.Write("QLX/files.qlx", "\"X\",\"3\",\"Three\"\r\n");
         HardLink(q, "QLX/files.qlx", "RBBS/DIR.CAT");
       },
       below_root({"RBBS"}), "QLX/files.qlx",
       [](const Installation& q) { return SystemFile(q, "FILES.QLX"); }},
      {"FILEPATH.QLX a symbolic link to CONFIG.QLX", "hurmold",
       [](Installation& q) {
         // The source LIDX.DEF is a plain file here; writing the target would go through the link
         // into the configuration.
         q.tree.Write("RBBS/LIDX.DEF", "c:\\one\r\n");
         SymLink(q, "QLX/CONFIG.QLX", "QLX/FILEPATH.QLX");
       },
       below_root({"RBBS"}), "QLX/CONFIG.QLX",
       [](const Installation& q) { return SystemFile(q, "FILEPATH.QLX"); }},
      {"the master directory an area's file list in other letters", "grintal",
       [](Installation& q) { q.tree.Write("QLX/FILES/AREA1/FILE001.BBS", MasterLines()); },
       [](const Installation& q) {
         // No link is involved: other letter case, mixed slashes and a doubled slash spell the
         // area list's own path, so comparing the names as text would not reveal the match.
         return std::vector<std::string>{q.tree.root() + "/qlx/Files\\area1//file001.bbs"};
       },
       "QLX/FILES/AREA1/FILE001.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE001.BBS"; }},
      {"the master directory a hard link to a FILE<category>.QLX", "grintal",
       [](Installation& q) {
         // No line of the master has the category ABC (they have 2, 1 and 999), so the refusal
         // cannot wait until a line leads to this file.
         q.tree.Write("QLX/FILES/FILEABC.QLX", MasterLines());
         HardLink(q, "QLX/FILES/FILEABC.QLX", "RBBS/MASTER.DIR");
       },
       below_root({"RBBS/MASTER.DIR"}), "QLX/FILES/FILEABC.QLX",
       [](const Installation& q) { return q.config.file_base_path + "FILEABC.QLX"; }},
      {"the master directory a symbolic link to area 250's file list", "grintal",
       [](Installation& q) {
         // Likewise, no line belongs to area 250, yet its list must be protected.
         q.tree.Write("QLX/FILES/AREA3/FILE250.BBS", MasterLines());
         SymLink(q, "QLX/FILES/AREA3/FILE250.BBS", "RBBS/MASTER.DIR");
       },
       below_root({"RBBS/MASTER.DIR"}), "QLX/FILES/AREA3/FILE250.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA3\\FILE250.BBS"; }},
      {"FILES.BBS a symbolic link to the area's file list", "paxtile",
       [](Installation& q) {
         q.tree.Write("DL/A.ZIP", "a");
         // The argument "1" below selects area 1, whose list is FILE001.BBS.
         q.tree.Write("QLX/FILES/AREA1/FILE001.BBS", "A.ZIP        listed\r\n");
         SymLink(q, "QLX/FILES/AREA1/FILE001.BBS", "DL/FILES.BBS");
       },
       below_root({"DL"}, {"1"}), "QLX/FILES/AREA1/FILE001.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE001.BBS"; }},
      {"FILES.BBS a hard link to the area's file list", "nebroft",
       [](Installation& q) {
         // GONE.ZIP does not exist in the CD folder, so the list is the only place that mentions
         // it.
         q.tree.Write("QLX/FILES/AREA1/FILE003.BBS", "GONE.ZIP     offline\r\n");
         HardLink(q, "QLX/FILES/AREA1/FILE003.BBS", "CD/FILES.BBS");
       },
       below_root({"CD"}, {"3"}), "QLX/FILES/AREA1/FILE003.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA1\\FILE003.BBS"; }},
      {"SFFILES.BBS a hard link to the area's file list", "sulpade",
       [](Installation& q) {
         q.tree.Write("SF/A.ZIP", "a");
         // Area 250's list lies in the folder AREA3, not AREA1, so the number passed as argument
         // decides the folder too.
         q.tree.Write("QLX/FILES/AREA3/FILE250.BBS", "A.ZIP         1  01-02-93   listed\r\n");
         HardLink(q, "QLX/FILES/AREA3/FILE250.BBS", "SF/SFFILES.BBS");
       },
       below_root({"SF"}, {"250"}), "QLX/FILES/AREA3/FILE250.BBS",
       [](const Installation& q) { return q.config.file_base_path + "AREA3\\FILE250.BBS"; }},
      {"MSGHDR.BBS a symbolic link to a header file", "torsema",
       [](Installation& q) {
         // The base is written whole, then its header file is copied to the area's place and
         // replaced by a link to that copy, so the source still reads as a valid base.
         WriteHudsonBase(q.tree, "HUDSON", 4, 1);
         q.tree.Write("QLX/MSGS/AREA1/MSGH001.BBS", q.tree.Read("HUDSON/MSGHDR.BBS"));
         q.tree.Write("QLX/MSGS/AREA1/MSGT001.BBS", "");
         // The name has to be free first: symlink() and link() fail on a name that exists.
         ASSERT_EQ(unlink(q.tree.path("HUDSON/MSGHDR.BBS").c_str()), 0);
         SymLink(q, "QLX/MSGS/AREA1/MSGH001.BBS", "HUDSON/MSGHDR.BBS");
       },
       below_root({"HUDSON"}), "QLX/MSGS/AREA1/MSGH001.BBS",
       [](const Installation& q) { return q.config.message_path + "AREA1\\MSGH001.BBS"; }},
      {"MSGTXT.BBS a hard link to a text file", "torsema",
       [](Installation& q) {
         // Four messages fall on boards 1, 1, 2 and 3. None goes to area 150, so the refusal has
         // to cover text files that this run would not extend.
         WriteHudsonBase(q.tree, "HUDSON", 4, 1);
         q.tree.Write("QLX/MSGS/AREA2/MSGT150.BBS", q.tree.Read("HUDSON/MSGTXT.BBS"));
         ASSERT_EQ(unlink(q.tree.path("HUDSON/MSGTXT.BBS").c_str()), 0);
         HardLink(q, "QLX/MSGS/AREA2/MSGT150.BBS", "HUDSON/MSGTXT.BBS");
       },
       below_root({"HUDSON"}), "QLX/MSGS/AREA2/MSGT150.BBS",
       [](const Installation& q) { return q.config.message_path + "AREA2\\MSGT150.BBS"; }},
      {"MESSAGES.RA a hard link to MESSAGES.QLX", "jasprim",
       [](Installation& q) {
         // Source and target are one file with valid records, so nothing but the shared identity
         // gives a reason to refuse.
         q.tree.Write("QLX/MESSAGES.QLX", MessagesRa());
         HardLink(q, "QLX/MESSAGES.QLX", "RA/MESSAGES.RA");
       },
       below_root({"RA"}), "QLX/MESSAGES.QLX",
       [](const Installation& q) { return SystemFile(q, "MESSAGES.QLX"); }},
      {"MESSAGES.QLX a hard link to CONFIG.QLX", "jasprim",
       [](Installation& q) {
         // The source is an ordinary file; it is the target name that leads to the configuration.
         q.tree.Write("RA/MESSAGES.RA", MessagesRa());
         HardLink(q, "QLX/CONFIG.QLX", "QLX/MESSAGES.QLX");
       },
       below_root({"RA"}), "QLX/CONFIG.QLX",
       [](const Installation& q) { return SystemFile(q, "MESSAGES.QLX"); }},
      {"a menu a symbolic link to the Quilex menu of another", "wentiko",
       [](Installation& q) {
         // A.MNU and B.MNU are both sources. Converting A.MNU would overwrite QLX/MENUS/A.MNU,
         // which is what B.MNU reads, so the refusal names A.MNU as the target.
         q.tree.Write("OLD/A.MNU", StandardMenu());
         q.tree.Write("QLX/MENUS/A.MNU", StandardMenu());
         SymLink(q, "QLX/MENUS/A.MNU", "OLD/B.MNU");
       },
       below_root({"OLD"}), "QLX/MENUS/A.MNU",
       [](const Installation& q) { return q.config.menu_path + "A.MNU"; }},
      {"a menu a hard link to its own Quilex menu", "wentiko",
       [](Installation& q) {
         // The existing menu is main.mnu, while the refusal shows MAIN.MNU after the source's
         // name.
         q.tree.Write("QLX/MENUS/main.mnu", StandardMenu());
         HardLink(q, "QLX/MENUS/main.mnu", "OLD/MAIN.MNU");
       },
       below_root({"OLD"}), "QLX/MENUS/main.mnu",
       [](const Installation& q) { return q.config.menu_path + "MAIN.MNU"; }},
      {"a Quilex menu a symbolic link to CONFIG.QLX", "wentiko",
       [](Installation& q) {
         q.tree.Write("OLD/MAIN.MNU", StandardMenu());
         // Mixed letter case on the link: the target MAIN.MNU must still be matched to it.
         SymLink(q, "QLX/CONFIG.QLX", "QLX/MENUS/Main.Mnu");
       },
       below_root({"OLD"}), "QLX/CONFIG.QLX",
       [](const Installation& q) { return q.config.menu_path + "MAIN.MNU"; }},
  };
}

// Runs one case in an installation of its own. The configuration has to be written before build,
// because several cases link to it.
void ExpectRefusal(const Case& c) {
  Installation q;
  q.WriteConfig();
  c.build(q);
  // An ASSERT that failed in build or in a link helper ended only that function; without this
  // check the program would run on a half-built tree.
  if (::testing::Test::HasFatalFailure()) return;
  // Taken after build, so that the links and files of the case itself do not count as changes.
  const auto before = q.tree.Snapshot();
  const Bytes self_before = q.tree.Read(c.self);

  harness::RunOptions options = q.Options();
  // The area directories in FILES.RA are given on drive D; this makes them folders of the
  // temporary tree.
  options.env["QLX_DRIVE_D"] = q.tree.root();
  options.stdin_text = "14\n";
  const RunResult r = harness::Run(c.program, c.args(q), options);

  const std::string refusal =
      std::string(harness::kBullet) + "Target file is the source: " + c.shown(q) + "\n";
  EXPECT_EQ(r.exit_code, 1) << r;
  const size_t at = r.out.find(refusal);
  // The refusal, with its line end, must reach exactly to the end of the output, so nothing may
  // follow it.
  EXPECT_TRUE(at != std::string::npos && at + refusal.size() == r.out.size()) << "not the last line\n" << r;
  // The first "Target" line must be the one found above. As that one is also the last line, there
  // is exactly one.
  EXPECT_EQ(r.out.find(std::string(harness::kBullet) + "Target"), at) << "more than one refusal";
  // Standard error says the same in one line of its own, with where the
  // target lies on Linux.
  const std::string line =
      std::string(c.program) + ": nothing converted: target is the source: " + c.shown(q);
  // Only the start is compared, as the rest of the line holds the Linux path.
  EXPECT_EQ(r.err.rfind(line, 0), 0u) << r;
  // The first line end is the last character, hence a single line. With empty output both sides
  // equal npos, so it is the check before that catches a silent program.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r;
  // Compared on its own, besides the snapshot, so that a failure tells damage to the shared file
  // from a stray write elsewhere.
  EXPECT_EQ(q.tree.Read(c.self), self_before) << "the file that is both changed";
  EXPECT_EQ(q.tree.Snapshot(), before) << "a file was written";
}

TEST(TargetIsSource, EveryProgramRefusesBeforeWritingAnything) {
  for (const Case& c : Cases()) {
    // The checks in ExpectRefusal do not name the case; this trace adds the program and the case
    // to each failure.
    SCOPED_TRACE(std::string(c.program) + ": " + c.name);
    ExpectRefusal(c);
  }
}

}  // namespace
}  // namespace robustness
