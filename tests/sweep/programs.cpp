// The eleven programs of the suite in the fault sweep (and the runs with
// special files): per program a small
// fixture, its command line, and how it meets each failure that does not
// simply end it with the run-time error.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sweep/sweep.h"

namespace sweep {
namespace {

using harness::Installation;
using harness::kBullet;

std::string Bullet(const std::string& text) { return std::string(kBullet) + text; }

// The start-up's own: of the three places the configuration may be, a
// failed search of the first two only moves on to the next; the last is
// the one the file must be found in; a denied open is waited out.
std::vector<Rule> WithStartUp(std::vector<Rule> rules) {
  std::vector<Rule> all = {
      {"search", "~/QLX/CONFIG.1", Same()},
      {"search", "CONFIG.QLX", Same()},
      {"search", "~/QLX/CONFIG.QLX", Refusal(Bullet("CONFIG.QLX not found"), 1)},
      {"open", "~/QLX/CONFIG.QLX", Same()},
  };
  all.insert(all.end(), rules.begin(), rules.end());
  return all;
}

std::function<std::vector<std::string>(const Installation&)> Args(std::vector<std::string> below_root,
                                                                  std::vector<std::string> plain = {}) {
  return [below_root, plain](const Installation& install) {
    std::vector<std::string> args;
    for (const std::string& a : below_root) args.push_back(install.tree.path(a));
    args.insert(args.end(), plain.begin(), plain.end());
    return args;
  };
}

Bytes Repeat(const Bytes& b, int n) {
  Bytes r;
  for (int i = 0; i < n; ++i) r += b;
  return r;
}

// ---- user bases ----

Bytes RbbsUser(const std::string& name) {
  Bytes r(128, ' ');
  harness::PutChars(r, 0, name);
  return r;
}

Bytes SpitfireUser(const std::string& name) {
  Bytes r(315, '\0');
  harness::PutText(r, 0, name);
  return r;
}

const std::vector<Target> kUserBase = {
    {"QLX/USERS/USERS.BBS", 128, {}, {}},
    {"QLX/USERS/USERSEXT.BBS", 192, {}, {}},
    {"QLX/USERS/LASTCOMB.BBS", 1, {}, {}},
};

Program Kolvaru() {
  Program p;
  p.name = "kolvaru";
  p.build = [](Installation& install) {
    install.tree.Write("RBBS/USERS.DEF", RbbsUser("SYSOP") + RbbsUser("JOHN DOE") + RbbsUser("ANN SMITH"));
  };
  p.args = Args({"RBBS/USERS.DEF"});
  p.rules = WithStartUp({});
  p.targets = kUserBase;
  return p;
}

Program Vambelu() {
  Program p;
  p.name = "vambelu";
  p.build = [](Installation& install) {
    install.tree.Write("SF/SFUSERS.DAT",
                       SpitfireUser("SYSOP") + SpitfireUser("JOHN DOE") + SpitfireUser("ANN SMITH"));
  };
  p.args = Args({"SF"});
  p.rules = WithStartUp({{"search", "~/SF/SFUSERS.DAT", Refusal(Bullet("~/SF\\SFUSERS.DAT\n"), 0)}});
  p.targets = kUserBase;
  return p;
}

// ---- file bases ----

Bytes RaFileArea(const std::string& name, const std::string& directory) {
  Bytes b(126, '\xEE');
  harness::PutText(b, 0, name);
  harness::PutText(b, 32, directory);
  harness::PutU16(b, 114, 10);
  return b;
}

const Target kFileLists = {"QLX/FILES/AREA?/FILE*.BBS", 110, {}, {}};

Program Demprif() {
  Program p;
  p.name = "demprif";
  p.build = [](Installation& install) {
    install.tree.Write("D/UTIL/ARJ.EXE", "12345");
    install.tree.Write("D/UTIL/LHA.EXE", "123");
    install.tree.Write("D/UTIL/FILES.BBS", "ARJ.EXE      Archiver\r\nLHA.EXE      Another\r\n");
    Bytes ra = RaFileArea("Utilities", "d:\\util") + RaFileArea("Second", "d:\\util");
    ra += Repeat(RaFileArea("", ""), 198);
    install.tree.Write("RA/FILES.RA", ra);
  };
  p.args = Args({"RA"});
  p.stdin_text = "20\n";
  p.env = {{"QLX_DRIVE_D", "~/D"}};
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp({
      {"search", "~/QLX/FILES", Refusal(Bullet("Could Not Find the FileBase Path"), 0)},
      {"search", "~/QLX/FILES/AREA?", Same()},  // not there: made either way
      {"open", "~/RA/FILES.RA", Refusal("Can Not Locate FILES.RA", 0)},
      {"create", "~/QLX/FILEPATH.QLX", Refusal("Can Not Create FILEPATH.QLX", 0)},
      {"create", "~/QLX/FILES/AREA?/FILE*.BBS", Same()},  // tried again
      // A directory, list or listed file that cannot be looked up is
      // taken as missing.
      {"search", "d:/util*", PassedOver()},
      {"search", "", Same()},  // an area without a directory: nothing to find
  });
  p.targets = {{"QLX/FILEPATH.QLX", 79, {}, {}}, {"QLX/FILES.QLX", 54, {}, {}}, kFileLists};
  p.shards = 6;
  return p;
}

Program Hurmold() {
  Program p;
  p.name = "hurmold";
  p.build = [](Installation& install) {
    install.tree.Write("RBBS/LIDX.DEF", "c:\\one\r\nc:\\two\r\n");
    install.tree.Write("RBBS/DIR.CAT",
                       "\"X\",\"3\",\"Three\"\r\n\"X\",\"4\",\"Four\"\r\n\"X\",\"9\",\"Nine\"\r\n");
  };
  p.args = Args({"RBBS"});
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp({
      {"search", "~/RBBS/LIDX.DEF", Refusal(Bullet("Can Not Locate LIDX.DEF"), 0)},
      {"open", "~/RBBS/LIDX.DEF", Refusal("Can Not Locate LIDX.DEF", 0)},
      {"create", "~/QLX/FILEPATH.QLX", Refusal("Can Not Create FILEPATH.QLX", 0)},
      {"open", "~/QLX/FILES.QLX", Same()},  // the reopening, tried again
      {"search", "~/RBBS/DIR.CAT", Refusal(Bullet("Can Not Locate DIR.CAT"), 0)},
  });
  // The areas are written unnamed first; DIR.CAT names them in place.
  auto unnamed = [](const Bytes& full_record) {
    Bytes r = full_record;
    for (size_t i = 0; i <= 30; ++i) r[i] = '\0';
    return r;
  };
  p.targets = {{"QLX/FILEPATH.QLX", 79, {}, {}}, {"QLX/FILES.QLX", 54, {}, unnamed}};
  p.shards = 4;
  return p;
}

std::string MasterLine(const std::string& name, const std::string& category) {
  std::string line = name;
  line.resize(20, ' ');
  line += "1  01-01-90  description of " + name;  // size, date, description
  line.resize(79 - category.size(), ' ');
  return line + category + "\r\n";  // right-aligned in columns 77 to 79
}

Program Grintal() {
  Program p;
  p.name = "grintal";
  p.build = [](Installation& install) {
    install.tree.Write("QLX/FILES/AREA1/FILE001.BBS", Bytes(110, 'o') + Bytes(110, 'p'));  // kept
    install.tree.Write("RBBS/MASTER.DIR", MasterLine("A.ZIP", "1") + MasterLine("B.ZIP", "ABC") +
                                              MasterLine("C.ZIP", "1") + MasterLine("D.ZIP", "2"));
  };
  p.args = Args({"RBBS/MASTER.DIR"});
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp({
      {"search", "~/QLX/FILES", Refusal(Bullet("Can Not find filebase path"), 0)},
      {"search", "~/QLX/FILES/AREA1", FailsLater("mkdir ~/QLX/FILES/AREA1")},  // it is there
      {"search", "~/QLX/FILES/AREA?", Same()},
      {"search", "~/RBBS/MASTER.DIR", PassedOver()},  // no master directory: nothing to convert
      // Only a list that is not there is created: a failed search must not
      // lead to replacing the records a list holds.
      {"search", "~/QLX/FILES/AREA?/FILE*.BBS", RunTimeError()},
      {"search", "~/QLX/FILES/FILE*.QLX", RunTimeError()},
      {"open", "~/QLX/FILES/*", Same()},  // an existing list, tried again
  });
  p.targets = {kFileLists, {"QLX/FILES/FILE*.QLX", 110, {}, {}}};
  p.shards = 2;
  return p;
}

// ---- file lists ----

const std::vector<Rule> kListRules = {
    {"search", "~/QLX/FILES", Refusal(Bullet("Can Not find filebase path"), 0)},
    {"search", "~/QLX/FILES/AREA?", Same()},  // not there: made either way
};

Program FilesBbs(const std::string& name, const std::string& area) {
  Program p;
  p.name = name;
  p.build = [](Installation& install) {
    for (const char* file : {"A.ZIP", "B.ZIP", "C.ZIP"}) install.tree.Write(std::string("DL/") + file, "xyz");
    install.tree.Write("DL/FILES.BBS",
                       "A.ZIP        First\r\n-- a comment\r\nB.ZIP        Second\r\nGONE.ZIP     Offline\r\n"
                       "C.ZIP        Third\r\n");
  };
  p.args = Args({"DL"}, {area});
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp(kListRules);
  p.rules.push_back({"search", "~/DL/FILES.BBS", Refusal(Bullet("FILES.BBS Not Found"), 0)});
  p.rules.push_back({"search", "~/DL/*.ZIP", PassedOver()});  // taken as missing
  p.targets = {kFileLists};
  return p;
}

std::string SfLine(const std::string& name, const std::string& description) {
  std::string line = name;
  line.resize(12, ' ');
  return line + "  123456  01-02-93   " + description + "\r\n";
}

Program Sulpade() {
  Program p;
  p.name = "sulpade";
  p.build = [](Installation& install) {
    install.tree.Write("SF/A.ZIP", "abc");
    install.tree.Write("SF/B.ZIP", "abcdef");
    install.tree.Write("SF/SFFILES.BBS", SfLine("A.ZIP", "First") + SfLine("B.ZIP", "Second"));
  };
  p.args = Args({"SF"}, {"2"});
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp(kListRules);
  p.rules.insert(p.rules.begin(), {"search", "~/SF", Refusal(Bullet("~/SF not found."), 0)});
  p.rules.push_back({"search", "~/SF/SFFILES.BBS", Refusal(Bullet("~/SF\\SFFILES.BBS Not Found"), 0)});
  p.rules.push_back({"search", "~/SF/*.ZIP", PassedOver()});
  p.targets = {kFileLists};
  return p;
}

// ---- message bases ----

constexpr size_t kHudsonHeader = 187;
constexpr size_t kHeader = 186;

// A Hudson base of one message per board number, each of two text blocks.
void WriteHudsonBase(harness::TempTree& tree, const std::vector<int>& boards) {
  Bytes headers, text;
  int number = 1;
  for (int board : boards) {
    Bytes h(kHudsonHeader, '\0');
    harness::PutU16(h, 0, static_cast<uint16_t>(number));
    harness::PutU16(h, 8, static_cast<uint16_t>(text.size() / 256));
    harness::PutU16(h, 10, 2);
    harness::PutU8(h, 26, static_cast<uint8_t>(board));
    harness::PutText(h, 27, "14:30");
    harness::PutText(h, 33, "06-15-93");
    harness::PutText(h, 42, "All");
    harness::PutText(h, 78, "Sysop");
    harness::PutText(h, 114, "Message " + std::to_string(number));
    headers += h;
    for (const std::string& block :
         {"Text of message " + std::to_string(number) + "\r", std::string("more\r")}) {
      Bytes b(256, '\0');
      harness::PutText(b, 0, block);
      text += b;
    }
    ++number;
  }
  tree.Write("HUDSON/MSGHDR.BBS", headers);
  tree.Write("HUDSON/MSGTXT.BBS", text);
}

// Every header of an area points at a whole text with its closing 0,
// the texts in the order of their headers.
void CheckMessageAreas(const harness::TempTree& tree) {
  for (const std::string& name : tree.List("QLX/MSGS/AREA1")) {
    if (name.rfind("MSGH", 0) != 0) continue;
    SCOPED_TRACE(name);
    const Bytes text = tree.Read("QLX/MSGS/AREA1/MSGT" + name.substr(4));
    const Bytes headers = tree.Read("QLX/MSGS/AREA1/" + name);
    uint64_t end = 0;
    for (size_t at = 0; at + kHeader <= headers.size(); at += kHeader) {
      const Bytes h = headers.substr(at, kHeader);
      const uint64_t offset = harness::U32(h, 4), length = harness::U32(h, 8);
      EXPECT_EQ(offset, end) << "header " << at / kHeader;
      ASSERT_LE(offset + length, text.size()) << "header " << at / kHeader << " points beyond the text";
      ASSERT_GT(length, 0u);
      EXPECT_EQ(text[offset + length - 1], '\0')
          << "header " << at / kHeader << ": text without its closing 0";
      end = offset + length;
    }
  }
}

Program Torsema() {
  Program p;
  p.name = "torsema";
  p.build = [](Installation& install) {
    // Areas 1 and 2 hold a message already; area 3 is new.
    WriteHudsonBase(install.tree, {1, 2});
    harness::RunResult first = install.Run("torsema", {install.tree.path("HUDSON")});
    ASSERT_EQ(first.exit_code, 0) << first;
    WriteHudsonBase(install.tree, {1, 2, 2, 1, 3});
  };
  p.args = Args({"HUDSON"});
  p.closing = Bullet("Finished.");
  p.rules = WithStartUp({
      {"search", "~/QLX/MSGS", Refusal(Bullet("Can Not Find MessageBase Path : "), 1)},
      {"search", "~/QLX/MSGS/AREA?", FailsLater("mkdir ~/QLX/MSGS/AREA?")},  // they are there
      {"search", "~/HUDSON", Refusal("Could Not find ~/HUDSON\n", 1)},
      {"search", "~/HUDSON/MSGHDR.BBS", Refusal("Could Not Find MSGHDR.BBS\n", 1)},
      {"search", "~/HUDSON/MSGTXT.BBS", Refusal("Could Not Find MSGTXT.BBS\n", 1)},
      {"search", "~/QLX/MSGS/AREA?/MSGH*.BBS", RunTimeError()},  // never taken as missing
      // Whether an area folder holds board files at all, before any is
      // written: a search that fails has each board's names looked up.
      {"search", "~/QLX/MSGS/AREA?/MSG*.BBS", Same()},
  });
  p.targets = {{"QLX/MSGS/AREA?/MSGH*.BBS", kHeader, {{37, 4}}, {}},  // EntryDateTime: the run's time
               {"QLX/MSGS/AREA?/MSGT*.BBS", 1, {}, {}}};
  p.check_tree = CheckMessageAreas;
  p.shards = 2;
  return p;
}

Program Jasprim() {
  Program p;
  p.name = "jasprim";
  p.build = [](Installation& install) {
    Bytes ra;
    for (int i = 1; i <= 200; ++i) {
      Bytes r(128, '\0');
      harness::PutText(r, 0, "Area " + std::to_string(i));
      harness::PutU16(r, 48, static_cast<uint16_t>(i));
      ra += r;
    }
    install.tree.Write("RA/MESSAGES.RA", ra);
  };
  p.args = Args({"RA"});
  p.closing = "Finished Converting";
  p.rules = WithStartUp({
      {"search", "~/RA/MESSAGES.RA", Refusal("Can not locate MESSAGES.RA", 1)},
      {"search", "~/QLX", Refusal("Quilex Dir not present", 1)},
  });
  p.targets = {{"QLX/MESSAGES.QLX", 164, {}, {}}};
  p.shards = 4;
  return p;
}

// ---- menus ----

Bytes StandardMenu(int items) {
  Bytes menu;
  for (int i = 0; i <= items; ++i) {
    Bytes r(167, '\0');
    harness::PutU8(r, 0, i == 0 ? 3 : 1);
    harness::PutU16(r, 1, 10);
    harness::PutText(r, 7, i == 0 ? "Main @Menu" : "Item " + std::to_string(i));
    harness::PutU8(r, 83, static_cast<uint8_t>('A' + i));
    harness::PutText(r, 84, "DATA");
    harness::PutU8(r, 165, 7);
    menu += r;
  }
  return menu;
}

Program Wentiko() {
  Program p;
  p.name = "wentiko";
  p.build = [](Installation& install) {
    install.tree.Write("OLD/MAIN.MNU", StandardMenu(2));
    install.tree.Write("OLD/FILES.MNU", StandardMenu(1));
  };
  p.args = Args({"OLD"});
  p.closing = Bullet("Finished Conversion");
  p.rules = WithStartUp({
      {"search", "~/QLX/MENUS", Refusal(Bullet("Menu Path Not Found : "), 1)},
      // A failed search ends the listing: the menus found before are converted.
      {"search", "~/OLD*", PassedOver()},
  });
  p.targets = {{"QLX/MENUS/*.MNU", 199, {}, {}}};
  return p;
}

}  // namespace

const std::vector<Program>& Programs() {
  static const std::vector<Program> programs = {
      Kolvaru(),
      Vambelu(),
      Demprif(),
      Hurmold(),
      Grintal(),
      FilesBbs("paxtile", "1"),
      FilesBbs("nebroft", "3"),
      Sulpade(),
      Torsema(),
      Jasprim(),
      Wentiko(),
  };
  return programs;
}

}  // namespace sweep
