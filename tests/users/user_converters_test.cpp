// What both user base converters do alike, end to end, one row per
// program: a user base folder that is not there, and a source whose last
// record is cut short.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace {

using harness::Bytes;
using harness::Installation;
using harness::RunResult;

const std::string kBullet(harness::kBullet);

Bytes RbbsUser() {
  Bytes b(128, ' ');
  harness::PutChars(b, 0, "JOHN SMITH");
  harness::PutChars(b, 105, "03-15-92");
  harness::PutChars(b, 114, "14:07");
  return b;
}

// Bytes that are not read hold a filler, as in the converter's own tests.
Bytes SpitfireUser() {
  Bytes b(315, '\x5A');
  harness::PutText(b, 0, "John Smith");
  return b;
}

struct UserConverter {
  const char* program;
  const char* source;      // written there, below the tree's root
  const char* arg;         // the command line's path, below the root
  Bytes (*user)();         // one source record of a user it converts
  std::string banner;      // its console before the first user
  std::string converted;   // its console line per user
  std::string tail;        // a last record cut short
  const char* first_made;  // the first target it creates
  bool lastcomb;           // it creates LASTCOMB.BBS
};

const UserConverter kConverters[] = {
    {"kolvaru", "RBBS/USERS.DEF", "RBBS/USERS.DEF", RbbsUser,
     kBullet + "RBBS to Quilex User Base Converter V1.00\n\n", "User... JOHN SMITH\n", Bytes(50, 'A'),
     "LASTCOMB.BBS", true},
    {"vambelu", "SF/SFUSERS.DAT", "SF", SpitfireUser, kBullet + "Spitfire SFUSERS.DAT to Quilex V1.00\n",
     kBullet + "Converting John Smith\n", Bytes(100, '\x05'), "USERS.BBS", false},
};

TEST(UserConverters, MissingUserBasePathIsRunTimeError3) {
  for (const UserConverter& c : kConverters) {
    SCOPED_TRACE(c.program);
    Installation qlx(false);
    qlx.tree.Write(c.source, c.user());
    RunResult r = qlx.Run(c.program, {qlx.tree.path(c.arg)});
    EXPECT_EQ(r.exit_code, 3) << r;
    EXPECT_NE(r.err.find("Runtime error 3 at create " + qlx.config.user_base_path + c.first_made + " (" +
                         qlx.tree.path("QLX") + ": no USERS)."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, c.banner);
  }
}

TEST(UserConverters, PartialLastRecordIsRunTimeError100AfterTheWholeOnes) {
  for (const UserConverter& c : kConverters) {
    SCOPED_TRACE(c.program);
    Installation qlx;
    qlx.tree.Write(c.source, c.user() + c.user() + c.tail);
    RunResult r = qlx.Run(c.program, {qlx.tree.path(c.arg)});
    EXPECT_EQ(r.exit_code, 100) << r;
    EXPECT_EQ(r.out, c.banner + c.converted + c.converted);
    EXPECT_EQ(harness::Records(qlx.tree.Read("QLX/USERS/USERS.BBS"), 128).size(), 2u);
    EXPECT_EQ(harness::Records(qlx.tree.Read("QLX/USERS/USERSEXT.BBS"), 192).size(), 2u);
    EXPECT_EQ(qlx.tree.Exists("QLX/USERS/LASTCOMB.BBS"), c.lastcomb);
  }
}

}  // namespace
