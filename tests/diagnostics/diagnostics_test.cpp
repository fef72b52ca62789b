// What the programs tell a Linux system operator on standard error, beside
// the console they print unchanged: where a failed file operation is on
// Linux, why a run converted nothing, and what each run read, wrote and
// passed over.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/upcase.h"
#include "tests/harness/harness.h"

namespace {

using harness::Bytes;
using harness::Installation;
using harness::RunResult;

// "{root}" in a text stands for the tree's root, "{ROOT}" for the same in
// capitals (the system path as the programs upper-case it).
std::string Expand(std::string text, const std::string& root) {
  const std::string upper = dos::UpCase(root);
  for (auto [mark, value] : {std::pair<std::string, std::string>{"{root}", root}, {"{ROOT}", upper}}) {
    // Each search starts again at the front, so the loop ends only if the value does not hold its
    // own mark. In "{root}/QLX (QLX={root}/QLX)" two turns replace both marks and the third search
    // finds none. The search minds letter case, which keeps {root} and {ROOT} apart.
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  }
  return text;
}

// Adds no blank of its own: whatever separates the mark from the text has to be part of kBullet.
std::string Bullet(const std::string& text) { return std::string(harness::kBullet) + text; }

// The bases on drive C:, as a board copied from DOS keeps them.
void OnDriveC(Installation& install) {
  // The paths end in a backslash because file names are joined straight on, as in
  // C:\QLX\USERS\LASTCOMB.BBS. With QLX_DRIVE_C naming the tree's root, this one leads to
  // {root}/QLX/MENUS. The change reaches the programs only through a later WriteConfig.
  install.config.menu_path = "C:\\QLX\\MENUS\\";
  install.config.message_path = "C:\\QLX\\MSGS\\";
  install.config.file_base_path = "C:\\QLX\\FILES\\";
  install.config.user_base_path = "C:\\QLX\\USERS\\";
}

// One user record of 128 bytes, blank but for the name at its start. The length matters: cases
// below that leave only 100 bytes expect the read to fail with error 100.
Bytes RbbsUser(const std::string& name) {
  Bytes r(128, ' ');
  harness::PutChars(r, 0, name);
  return r;
}

// One area record of 126 bytes, with the name at offset 0 and the directory at offset 32. The rest
// stays zero, and with both texts empty the record stands for an unused area.
Bytes RaFileArea(const std::string& name, const std::string& directory) {
  Bytes b(126, '\0');
  harness::PutText(b, 0, name);
  harness::PutText(b, 32, directory);
  return b;
}

// FILES.RA of 200 areas, empty but for the first ones given.
Bytes FilesRa(const std::vector<Bytes>& first) {
  // The file has its full 200 records however few are given, so no case meets a short file by
  // accident. Areas are numbered from 1 by position: first[0] is area 1. With six records given,
  // areas 7 to 200 are filled up as unused, which is the "unused: 194" of the DEMPRIF case.
  // Records past the 200th would be dropped.
  Bytes file;
  for (size_t n = 0; n < 200; ++n) file += n < first.size() ? first[n] : RaFileArea("", "");
  return file;
}

// One run of a program on a prepared installation: QLX and QLX_DRIVE_C
// name the tree's system folder and root unless the case says otherwise.
struct Case {
  // The defaults let a case state only what differs from an ordinary run that ends with code 0.
  // Designated initialisers must follow the order of declaration, so moving a field here means
  // moving it in the cases that name it.
  const char* name = "";
  const char* program = "";
  std::vector<std::string> args = {};  // "{root}" expands
  // Runs before the configuration is written, so it may change install.config as well as the files
  // of the tree.
  std::function<void(Installation&)> build = [](Installation&) {};
  // A case that gives env replaces the whole map and does not add to it. With only QLX=C:\QLX
  // given, drive C: is therefore not mapped, which is what one refusal below relies on.
  std::map<std::string, std::string> env = {{"QLX", "{root}/QLX"}, {"QLX_DRIVE_C", "{root}"}};
  std::string typed = "";
  bool write_config = true;
  // Set to false where a base folder has to be absent, or where a file is to take its name.
  bool make_bases = true;  // the four base folders of the configuration
  int exit_code = 0;
  // Compared with the end of a line only, so text printed before it on the same line does not
  // matter. Left empty, it asks for no more than one line break on the console.
  std::string console = "";  // a line the console shows, as it always did
  // Compared whole, so a further line fails the case, and the empty default would demand a silent
  // run. Successful runs do not leave it empty either, as they end with a summary here.
  std::string err = "";      // standard error, exactly; "{root}" expands
};

// Carries out one case on an installation of its own, so no case sees the files of another. The
// order is fixed: the tree must exist before "{root}" can be expanded, and build must come before
// WriteConfig, or its changes to the configuration would not be on disk. The checks are EXPECTs,
// so a failing case does not keep the later ones in a table from running.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  Installation install(c.make_bases);
  c.build(install);
  if (c.write_config) install.WriteConfig();
  const std::string& root = install.tree.root();
  // Starts from bare options and not from install.Options(), so QLX and the drives are set here
  // only as the case says. The case with QLX unset depends on this.
  harness::RunOptions options;
  // With QLX unset the programs look in the current folder. That is the root here, not QLX below
  // it, which is why that case names {root} as the place without CONFIG.QLX.
  options.cwd = root;
  for (const auto& [name, value] : c.env) options.env[name] = Expand(value, root);
  options.stdin_text = c.typed;
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(Expand(a, root));
  RunResult r = harness::Run(c.program, args, options);
  EXPECT_EQ(r.exit_code, c.exit_code) << r;
  const std::string console = Expand(c.console, root);
  // The line break added to the text ties the match to the end of a console line.
  EXPECT_NE(r.out.find(console + "\n"), std::string::npos) << "console without \"" << console << "\"\n" << r;
  EXPECT_EQ(r.err, Expand(c.err, root)) << r;
}

// ---- The run-time error names the path on Linux ----

void UsersOnDriveC(Installation& install) {
  // The source file exists and can be read, so what fails in the cases using this is the user base
  // folder they spoil.
  OnDriveC(install);
  install.tree.Write("RBBS/USERS", RbbsUser("SYSOP"));
}

// Expected in the cases where KOLVARU fails: the banner must be out before the error ends the run.
const char kKolvaruBanner[] = "\u25A0 RBBS to Quilex User Base Converter V1.00";

TEST(RunTimeError, NamesThePathOnLinuxOrWhereItStops) {
  // The error line gives the operation, the name as the program knows it and, in brackets, how far
  // that name leads on Linux. C:\QLX\USERS\LASTCOMB.BBS becomes {root}/QLX/USERS/LASTCOMB.BBS; QLX
  // is there and USERS is not, so the brackets say "{root}/QLX: no USERS". They are left out where
  // the name is already the Linux path, and for console input, which has no path. The exit code is
  // the number of the run-time error.
  const Case cases[] = {
      {.name = "a folder on the way is missing",
       .program = "kolvaru",
       .args = {"C:\\RBBS\\USERS"},
       .build = [](Installation& install) { UsersOnDriveC(install); },
       .make_bases = false,
       .exit_code = 3,
       .console = kKolvaruBanner,
       .err = "Runtime error 3 at create C:\\QLX\\USERS\\LASTCOMB.BBS ({root}/QLX: no USERS).\n"},
      {.name = "a folder on the way is a file",
       .program = "kolvaru",
       .args = {"C:\\RBBS\\USERS"},
       .build =
           [](Installation& install) {
             UsersOnDriveC(install);
             // Possible only because make_bases is false: otherwise a folder would already have
             // this name.
             install.tree.Write("QLX/USERS", "not a folder");
           },
       .make_bases = false,
       .exit_code = 3,
       .console = kKolvaruBanner,
       .err =
           "Runtime error 3 at create C:\\QLX\\USERS\\LASTCOMB.BBS ({root}/QLX: USERS is not a folder).\n"},
      {.name = "the drive is not mapped",
       .program = "kolvaru",
       .args = {"C:\\RBBS\\USERS"},
       .build =
           [](Installation& install) {
             UsersOnDriveC(install);
             // Must follow UsersOnDriveC, which sets this path to drive C:. The default
             // environment maps no drive D:.
             install.config.user_base_path = "D:\\USERS\\";
           },
       .exit_code = 3,
       .console = kKolvaruBanner,
       .err =
           "Runtime error 3 at create D:\\USERS\\LASTCOMB.BBS (drive D: is not mapped: set QLX_DRIVE_D).\n"},
      {.name = "a folder on the way has ':' in its name",
       .program = "kolvaru",
       .args = {"{root}/old:bbs/USERS"},
       .build = [](Installation& install) { install.tree.Write("old:bbs/USERS", RbbsUser("SYSOP")); },
       .exit_code = 3,
       .console = kKolvaruBanner,
       .err =
           "Runtime error 3 at open {root}/old:bbs/USERS ({root}/old:bbs has ':' in its name, which no DOS "
           "path can spell; map a drive letter to it: QLX_DRIVE_D={root}/old:bbs makes it D:\\).\n"},
      {.name = "the file has ':' in its name",
       .program = "kolvaru",
       .args = {"{root}/RBBS/USERS:1"},
       .build = [](Installation& install) { install.tree.Write("RBBS/USERS:1", RbbsUser("SYSOP")); },
       .exit_code = 3,
       .console = kKolvaruBanner,
       .err =
           "Runtime error 3 at open {root}/RBBS/USERS:1 ({root}/RBBS/USERS:1 has ':' in its name, which no "
           "DOS path can spell; rename it).\n"},
      {.name = "the file found in another letter case",
       .program = "kolvaru",
       .args = {"C:\\RBBS\\USERS"},
       .build =
           [](Installation& install) {
             OnDriveC(install);
             install.tree.MakeDir("QLX/USERS");
             // The name on disk is in lower case while the argument is in capitals. With 100 of
             // the 128 bytes the open succeeds and the read fails, so the message has to show the
             // path that was really found.
             install.tree.Write("rbbs/users", RbbsUser("SYSOP").substr(0, 100));
           },
       .exit_code = 100,
       .console = kKolvaruBanner,
       .err = "Runtime error 100 at read C:\\RBBS\\USERS ({root}/rbbs/users).\n"},
      {.name = "a Linux path that names the file as it is",
       .program = "kolvaru",
       .args = {"{root}/RBBS/USERS.DEF"},
       .build = [](Installation& install) { install.tree.Write("RBBS/USERS.DEF", Bytes(100, ' ')); },
       .exit_code = 100,
       .console = kKolvaruBanner,
       .err = "Runtime error 100 at read {root}/RBBS/USERS.DEF.\n"},
      {.name = "console input is no path",
       .program = "demprif",
       .args = {"{root}/RA"},
       .build = [](Installation& install) { install.tree.Write("RA/FILES.RA", FilesRa({})); },
       .typed = "abc\n",
       .exit_code = 106,
       .console = Bullet("Creating FILES.QLX from FILES.RA"),
       .err = "Runtime error 106 at read console input.\n"},
      {.name = "console input too long for a number is no path",
       .program = "demprif",
       .args = {"{root}/RA"},
       .build = [](Installation& install) { install.tree.Write("RA/FILES.RA", FilesRa({})); },
       .typed = std::string(300, '1') + "\n",
       .exit_code = 106,
       .console = Bullet("Creating FILES.QLX from FILES.RA"),
       .err = "Runtime error 106 at read console input.\n"},
  };
  for (const Case& c : cases) RunCase(c);
}

// What the hint for a folder whose name holds ':' offers works: the drive
// letter reaches the folder.
TEST(RunTimeError, TheDriveOfferedForAFolderWithAColonReachesIt) {
  // Follows the advice given in the case of the folder with ':' in its name: QLX_DRIVE_D is set to
  // {root}/old:bbs, and D:\USERS then leads to the file that the Linux spelling could not reach.
  // The run ends with code 0, and its standard error holds just the summary of the one record.
  RunCase({.name = "a drive mapped to old:bbs",
           .program = "kolvaru",
           .args = {"D:\\USERS"},
           .build = [](Installation& install) { install.tree.Write("old:bbs/USERS", RbbsUser("SYSOP")); },
           .env = {{"QLX", "{root}/QLX"}, {"QLX_DRIVE_D", "{root}/old:bbs"}},
           .console = "User... SYSOP",
           .err =
               "kolvaru: 1 records read, 1 users written, 0 passed over (blank at start: 0, characters other "
               "than letters: 0)\n"});
}

// ---- Every refusal says on standard error what was not done and why ----

TEST(Refusal, SaysWhatWasNotDoneAndWhy) {
  // Each line names the program, what was not done and the reason, with the Linux side in brackets
  // for a path. Several programs refuse with exit code 0 and some still print "Finished
  // Conversion", so standard error is where the refusal shows. A drive letter is offered only if
  // it is free: with C: and D: mapped, the hint names E:. DIR.CAT is the milder case: the
  // directories are still converted and only their names are lost. Its LIDX.DEF has two lines, one
  // of them empty, hence 1 written and 1 passed over.
  const Case cases[] = {
      {.name = "wrong argument count",
       .program = "kolvaru",
       .args = {},
       .console = "Incorrect Command Line",
       .err = "kolvaru: nothing converted: wrong argument count: 0 given, 1 expected\n"},
      {.name = "wrong argument count, two or three taken",
       .program = "paxtile",
       .args = {"{root}/DL"},
       .console = "Invalid Command Line Format.",
       .err = "paxtile: nothing converted: wrong argument count: 1 given, 2 or 3 expected\n"},
      {.name = "wrong argument count, exit code 1",
       .program = "torsema",
       .args = {"a", "b"},
       .exit_code = 1,
       .console = Bullet("Incorrect Command Line Format"),
       .err = "torsema: nothing converted: wrong argument count: 2 given, 1 expected\n"},
      {.name = "system path on a drive that is not mapped",
       .program = "jasprim",
       .args = {"{root}/RA"},
       .env = {{"QLX", "C:\\QLX"}},
       .exit_code = 1,
       .console = Bullet("System Path Invalid."),
       .err = "jasprim: nothing converted: system folder not found: drive C: is not mapped: set QLX_DRIVE_C "
              "(QLX=C:\\QLX)\n"},
      {.name = "system path missing",
       .program = "jasprim",
       .args = {"{root}/RA"},
       .env = {{"QLX", "{root}/Bbs"}},
       .exit_code = 1,
       .console = Bullet("System Path Invalid."),
       .err =
           "jasprim: nothing converted: system folder not found: {root}: no Bbs (QLX={root}/Bbs); set QLX to "
           "the Quilex system folder\n"},
      {.name = "system folder whose name holds a colon",
       .program = "jasprim",
       .args = {"{root}/RA"},
       .build = [](Installation& install) { install.tree.MakeDir("sys:1"); },
       .env = {{"QLX", "{root}/Sys:1"}},
       .exit_code = 1,
       .console = Bullet("System Path Invalid."),
       .err =
           "jasprim: nothing converted: system folder not reachable: {root}/sys:1 has ':' in its name, which "
           "no DOS path can spell; map a drive letter to it: QLX_DRIVE_D={root}/sys:1 makes it D:\\ "
           "(QLX={root}/Sys:1)\n"},
      {.name = "no CONFIG.QLX",
       .program = "hurmold",
       .args = {"{root}/RBBS"},
       .write_config = false,
       .exit_code = 1,
       .console = Bullet("CONFIG.QLX not found"),
       .err =
           "hurmold: nothing converted: CONFIG.QLX not found in {root}/QLX (QLX={root}/QLX); set QLX to the "
           "Quilex system folder, the one that holds CONFIG.QLX\n"},
      {.name = "no CONFIG.QLX in the current folder, QLX unset",
       .program = "hurmold",
       .args = {"{root}/RBBS"},
       .env = {},
       .exit_code = 1,
       .console = Bullet("CONFIG.QLX not found"),
       .err =
           "hurmold: nothing converted: CONFIG.QLX not found in {root}, the current folder (QLX is not set); "
           "set QLX to the Quilex system folder, or run from it\n"},
      {.name = "file base folder missing",
       .program = "demprif",
       .args = {"{root}/RA"},
       .build =
           [](Installation& install) { install.config.file_base_path = install.tree.path("QLX/NOFILES\\"); },
       .console = Bullet("Could Not Find the FileBase Path"),
       .err = "demprif: nothing converted: file base folder not found: {root}/QLX/NOFILES ({root}/QLX: no "
              "NOFILES)\n"},
      {.name = "file base folder on a drive that is not mapped",
       .program = "grintal",
       .args = {"{root}/MASTER.DIR"},
       .build = [](Installation& install) { install.config.file_base_path = "E:\\FILES\\"; },
       .console = Bullet("Can Not find filebase path"),
       .err = "grintal: nothing converted: file base folder not found: E:\\FILES "
              "(drive E: is not mapped: set QLX_DRIVE_E)\n"},
      {.name = "menu folder missing",
       .program = "wentiko",
       .args = {"{root}/OLD"},
       .build = [](Installation& install) { install.config.menu_path = install.tree.path("QLX/NOMENUS\\"); },
       .exit_code = 1,
       .console = Bullet("Menu Path Not Found : {root}/QLX/NOMENUS\\"),
       .err = "wentiko: nothing converted: menu folder not found: {root}/QLX/NOMENUS ({root}/QLX: no "
              "NOMENUS)\n"},
      {.name = "message base folder missing",
       .program = "torsema",
       .args = {"{root}/HUDSON"},
       .build =
           [](Installation& install) { install.config.message_path = install.tree.path("QLX/NOMSGS\\"); },
       .exit_code = 1,
       .console = Bullet("Run CONFIG.EXE or Make It!"),
       .err = "torsema: nothing converted: message base folder not found: {root}/QLX/NOMSGS ({root}/QLX: no "
              "NOMSGS)\n"},
      {.name = "SFUSERS.DAT not found",
       .program = "vambelu",
       .args = {"C:\\SF"},
       .build = [](Installation& install) { install.tree.MakeDir("SF"); },
       .console = Bullet("C:\\SF\\SFUSERS.DAT"),
       .err = "vambelu: nothing converted: SFUSERS.DAT not found: C:\\SF\\SFUSERS.DAT ({root}/SF: no "
              "SFUSERS.DAT)\n"},
      {.name = "FILES.RA not found",
       .program = "demprif",
       .args = {"C:\\RA"},
       .console = "Can Not Locate FILES.RA",
       .err = "demprif: nothing converted: FILES.RA not found: C:\\RA\\FILES.RA ({root}: no RA)\n"},
      {.name = "LIDX.DEF not found",
       .program = "hurmold",
       .args = {"{root}/RBBS"},
       .console = Bullet("Can Not Locate LIDX.DEF"),
       .err = "hurmold: nothing converted: LIDX.DEF not found: {root}/RBBS\\LIDX.DEF ({root}: no RBBS)\n"},
      {.name = "DIR.CAT not found: the areas keep no names",
       .program = "hurmold",
       .args = {"{root}/RBBS"},
       .build = [](Installation& install) { install.tree.Write("RBBS/LIDX.DEF", "C:\\UTIL\r\n\r\n"); },
       .console = Bullet("Can Not Locate DIR.CAT"),
       .err = "hurmold: area names not converted: DIR.CAT not found: {root}/RBBS\\DIR.CAT ({root}/RBBS: no "
              "DIR.CAT)\n"
              "hurmold: 2 LIDX.DEF lines read, 1 directories written, 1 passed over (empty: 1); "
              "0 DIR.CAT lines read, 0 area names written, 0 passed over (no area 1-400: 0)\n"},
      {.name = "GRINTAL's master directory not found",
       .program = "grintal",
       .args = {"C:\\RBBS\\MASTER.DIR"},
       .build = [](Installation& install) { install.tree.MakeDir("RBBS"); },
       .console = Bullet("Finished Conversion"),
       .err = "grintal: nothing converted: master directory not found: C:\\RBBS\\MASTER.DIR "
              "({root}/RBBS: no MASTER.DIR)\n"
              "grintal: 0 lines read, 0 files written, 0 passed over (bookkeeping: 0)\n"},
      {.name = "FILES.BBS below a folder whose name holds a colon, a drive letter offered that is free",
       .program = "paxtile",
       .args = {"{root}/old:bbs/DL", "20"},
       .build = [](Installation& install) { install.tree.MakeDir("old:bbs/DL"); },
       .env = {{"QLX", "{root}/QLX"}, {"QLX_DRIVE_C", "{root}"}, {"QLX_DRIVE_D", "{root}"}},
       .console = Bullet("FILES.BBS Not Found"),
       .err = "paxtile: nothing converted: FILES.BBS not found: {root}/old:bbs/DL\\FILES.BBS ({root}/old:bbs "
              "has "
              "':' in its name, which no DOS path can spell; map a drive letter to it: "
              "QLX_DRIVE_E={root}/old:bbs makes it E:\\)\n"},
      {.name = "FILES.BBS not found",
       .program = "paxtile",
       .args = {"C:\\DL", "20"},
       .build = [](Installation& install) { install.tree.MakeDir("DL"); },
       .console = Bullet("FILES.BBS Not Found"),
       .err =
           "paxtile: nothing converted: FILES.BBS not found: C:\\DL\\FILES.BBS ({root}/DL: no FILES.BBS)\n"},
      {.name = "area number outside 1 to 400",
       .program = "nebroft",
       .args = {"{root}/DL", "401"},
       .console = "File Area Number MUST be from 1 to 400.",
       .err = "nebroft: nothing converted: area number not from 1 to 400: 401\n"},
      {.name = "description column outside 14 to 60",
       .program = "paxtile",
       .args = {"{root}/DL", "20", "70"},
       .console = Bullet("Must be from 14 to 60."),
       .err = "paxtile: nothing converted: description column not from 14 to 60: 70\n"},
      {.name = "SULPADE's files folder not found",
       .program = "sulpade",
       .args = {"{root}/SF", "22", "{root}/NODL"},
       .console = Bullet("{root}/NODL not found."),
       .err = "sulpade: nothing converted: files folder not found: {root}/NODL ({root}: no NODL)\n"},
      {.name = "SFFILES.BBS not found",
       .program = "sulpade",
       .args = {"C:\\SF", "22"},
       .build = [](Installation& install) { install.tree.MakeDir("SF"); },
       .console = Bullet("C:\\SF\\SFFILES.BBS Not Found"),
       .err = "sulpade: nothing converted: SFFILES.BBS not found: C:\\SF\\SFFILES.BBS ({root}/SF: no "
              "SFFILES.BBS)\n"},
      {.name = "the Hudson folder not found",
       .program = "torsema",
       .args = {"C:\\HUDSON"},
       .exit_code = 1,
       .console = "Could Not find C:\\HUDSON",
       .err = "torsema: nothing converted: Hudson message base folder not found: C:\\HUDSON ({root}: no "
              "HUDSON)\n"},
      {.name = "MSGTXT.BBS not found",
       .program = "torsema",
       .args = {"{root}/HUDSON"},
       .build = [](Installation& install) { install.tree.Write("HUDSON/MSGHDR.BBS", ""); },
       .exit_code = 1,
       .console = "Could Not Find MSGTXT.BBS",
       .err = "torsema: nothing converted: MSGTXT.BBS not found: {root}/HUDSON\\MSGTXT.BBS "
              "({root}/HUDSON: no MSGTXT.BBS)\n"},
      {.name = "MESSAGES.RA not found",
       .program = "jasprim",
       .args = {"{root}/RA"},
       .build = [](Installation& install) { install.tree.MakeDir("RA"); },
       .exit_code = 1,
       .console = "\u25A0Can not locate MESSAGES.RA",
       .err = "jasprim: nothing converted: MESSAGES.RA not found: {root}/RA\\MESSAGES.RA ({root}/RA: no "
              "MESSAGES.RA)\n"},
      {.name = "WENTIKO's source folder not found",
       .program = "wentiko",
       .args = {"C:\\OLD"},
       .console = Bullet("Finished Conversion"),
       .err = "wentiko: nothing converted: standard menus not found: C:\\OLD\\*.MNU ({root}: no OLD)\n"
              "wentiko: 0 menus read, 0 menus written, 0 passed over\n"},
      {.name = "WENTIKO's source folder without menus",
       .program = "wentiko",
       .args = {"C:\\OLD"},
       .build = [](Installation& install) { install.tree.Write("OLD/MAIN.TXT", "not a menu"); },
       .console = Bullet("Finished Conversion"),
       .err = "wentiko: nothing converted: standard menus not found: C:\\OLD\\*.MNU ({root}/OLD: no *.MNU)\n"
              "wentiko: 0 menus read, 0 menus written, 0 passed over\n"},
      {.name = "the areas DEMPRIF passes over",
       .program = "demprif",
       .args = {"{root}/RA"},
       .build =
           [](Installation& install) {
             // Area 1 is the only one that can be converted; areas 2 to 6 each fail for a reason
             // of their own. Together with the 194 unused areas that makes 199 passed over, and
             // with the one list written the 200 areas read.
             install.tree.Write("RA/FILES.RA", FilesRa({
                                                   RaFileArea("Utilities", "C:\\DL"),
                                                   RaFileArea("", "C:\\DL"),
                                                   RaFileArea("Named", ""),
                                                   RaFileArea("Gone", "C:\\GONE"),
                                                   RaFileArea("Elsewhere", "E:\\FILES"),
                                                   RaFileArea("Empty", "C:\\EMPTY"),
                                               }));
             // Two entries, of which only ARJ.EXE gets a file beside the list. The summary
             // therefore counts 2 lines read, 1 file written and 1 not found.
             install.tree.Write("DL/FILES.BBS", "ARJ.EXE      Archiver\r\nLOST.ZIP     Gone\r\n");
             install.tree.Write("DL/ARJ.EXE", "12345");
             // The folder exists but holds no list, so area 6 is reported differently from area 4,
             // whose folder is absent.
             install.tree.MakeDir("EMPTY");
           },
       .console = Bullet("Finished Conversion"),
       .err = "demprif: area 2 passed over: no name\n"
              "demprif: area 3 passed over: no directory\n"
              "demprif: area 4 passed over: directory not found: C:\\GONE\\ ({root}: no GONE)\n"
              "demprif: area 5 passed over: drive not mapped: E:\\FILES\\ (drive E: is not mapped: set "
              "QLX_DRIVE_E)\n"
              "demprif: area 6 passed over: no FILES.BBS: C:\\EMPTY\\FILES.BBS ({root}/EMPTY: no FILES.BBS)\n"
              "demprif: 200 areas read, 1 file lists written, 199 passed over (unused: 194, no name: 1, "
              "no directory: 1, directory not found: 1, drive not mapped: 1, no FILES.BBS: 1, search failed: "
              "0); "
              "2 lines read, 1 files written, 1 passed over (no file entry: 0, not found: 1)\n"},
  };
  for (const Case& c : cases) RunCase(c);
}

// ---- Every run ends with what it read, wrote and passed over ----

// The summary lines of tests/sample_counts.txt, by program, and its
// comment lines at the head.
struct SampleCounts {
  // Kept so that writing the file anew does not lose them.
  std::vector<std::string> comments;
  // The key is the program's name; the value is the whole line, name included, so it can be
  // compared as it stands.
  std::map<std::string, std::string> lines;
};

// Sorts the lines of the file into comments and summaries. A file that cannot be opened fails the
// test here but still returns empty counts, so the caller goes on. ASSERT_TRUE could not be used,
// since it needs a function that returns void.
SampleCounts ReadSampleCounts() {
  SampleCounts counts;
  std::ifstream in(QLX_SAMPLE_COUNTS);
  EXPECT_TRUE(in) << QLX_SAMPLE_COUNTS;
  for (std::string line; std::getline(in, line);) {
    // Empty lines count as comments. In any other line the text before the first colon is the key,
    // so "kolvaru: 22 records read" is filed under "kolvaru"; a second line for the same program
    // would replace the first.
    if (line.empty() || line[0] == '#') counts.comments.push_back(line);
    else counts.lines[line.substr(0, line.find(':'))] = line;
  }
  return counts;
}

// The sample board, converted program by program in migration order; the
// counts are those of the board's sources (see qlxsample): 22 RBBS user
// records of which six are no callers (two begin with a blank, four hold
// a digit, dot, apostrophe or accented letter), a master directory with one
// bookkeeping line and one category that is no area, Hudson messages of
// which three are deleted and two lie on boards 0 and 201, and so on. Each
// run's last line is its summary, as tests/sample_counts.txt holds it;
// with QLX_WRITE_SAMPLE_COUNTS set, the lines of this run are written there.
TEST(Summary, CountsTheSampleBoard) {
  harness::TempTree tree;
  harness::RunOptions options;
  // Asserted because without the board none of the runs below has anything to count.
  ASSERT_EQ(harness::Run("qlxsample", {tree.path("board")}, options).exit_code, 0);
  const std::string board = tree.path("board");
  // Set only after qlxsample has run, since the drive names the folder it makes. QLX is a DOS path
  // here and is found through QLX_DRIVE_C: C:\QLX is the folder QLX of the board.
  options.env = {{"QLX_DRIVE_C", board}, {"QLX", "C:\\QLX"}};
  options.cwd = board;
  struct Step {
    const char* program;
    std::vector<std::string> args;
    const char* typed;
    std::string notes;  // the lines before the summary
  };
  // The steps share one board, unlike the cases above, so a later program meets what the earlier
  // ones wrote. Changing the order can change the counts. DEMPRIF alone is given console input.
  const Step steps[] = {
      {"kolvaru", {"C:\\RBBS\\USERS"}, "", ""},
      {"vambelu", {"C:\\SF"}, "", ""},
      {"demprif",
       {"C:\\RA"},
       "14\n",
       "demprif: area 4 passed over: directory not found: C:\\RA\\FILES\\ARCHIVE\\ ({root}/RA/FILES: no "
       "ARCHIVE)\n"
       "demprif: area 5 passed over: no name\n"
       "demprif: area 6 passed over: no FILES.BBS: C:\\RA\\FILES\\SYSOP\\FILES.BBS ({root}/RA/FILES/SYSOP: "
       "no FILES.BBS)\n"},
      {"hurmold", {"C:\\RBBS"}, "", ""},
      {"grintal", {"C:\\RBBS\\MASTER.DIR"}, "", ""},
      {"paxtile", {"C:\\RBBS\\NEW", "20"}, "", ""},
      {"nebroft", {"C:\\RBBS\\CDROM", "21"}, "", ""},
      {"sulpade", {"C:\\SF\\LISTS", "22", "C:\\SF\\DL"}, "", ""},
      {"jasprim", {"C:\\RA"}, "", ""},
      {"torsema", {"C:\\RA\\MSGBASE"}, "", ""},
      {"wentiko", {"C:\\MENUS"}, "", ""},
  };
  // Read before the loop because the file is emptied when the counts are written at the end.
  const SampleCounts counts = ReadSampleCounts();
  // Only the presence of the variable counts: set to an empty value, it still asks for writing.
  const bool write = std::getenv("QLX_WRITE_SAMPLE_COUNTS") != nullptr;
  std::string written;
  for (const std::string& comment : counts.comments) written += comment + "\n";
  for (const Step& s : steps) {
    SCOPED_TRACE(s.program);
    // The options are shared by the steps, so this is set each time, even to nothing. Otherwise
    // HURMOLD would be given the "14" typed for DEMPRIF.
    options.stdin_text = s.typed;
    RunResult r = harness::Run(s.program, s.args, options);
    EXPECT_EQ(r.exit_code, 0) << r;
    // In these notes "{root}" stands for the board's folder, which is what drive C: is mapped to,
    // and not for the root of the temporary tree.
    const std::string notes = Expand(s.notes, board);
    // Must stop the test when it fails: if the output were shorter than the notes, the substr that
    // follows would throw.
    ASSERT_EQ(r.err.substr(0, notes.size()), notes) << r;
    // What is left after the notes is the summary with its line break, in the form in which the
    // file keeps it.
    written += r.err.substr(notes.size());
    // When writing, the exit code and the notes are still checked; only the comparison with the
    // old counts is left out.
    if (write) continue;
    // Stops a program without a stored line here, before at() would throw for it.
    ASSERT_TRUE(counts.lines.contains(s.program)) << "no line in " << QLX_SAMPLE_COUNTS;
    // The whole output is compared, so an extra line before or after the summary fails too. The
    // line break is added back because getline dropped it.
    EXPECT_EQ(r.err, notes + counts.lines.at(s.program) + "\n") << r;
  }
  // Reached only when the loop has gone through all the steps. A failed ASSERT returns earlier and
  // leaves the stored counts as they were.
  if (write) {
    std::ofstream(QLX_SAMPLE_COUNTS, std::ios::binary | std::ios::trunc) << written;
    // Reported as skipped and not as passed, because this run compared no counts.
    GTEST_SKIP() << "wrote " << QLX_SAMPLE_COUNTS;
  }
}

}  // namespace
