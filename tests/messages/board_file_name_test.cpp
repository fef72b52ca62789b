// The names of an area's header and text files beneath the message base.
#include <gtest/gtest.h>

#include <string>

#include "common/config.h"
#include "common/record.h"
#include "common/startup.h"
#include "messages/message_base.h"

namespace {

// Stores a base path in the shared configuration, then checks the full name BoardFileName builds
// for header and text files across the steps in folder number and digit count.
TEST(BoardFileName, NamesTheAreaFolderAndTheBoardInThreeDigitsOrMore) {
  qlx::Text<60> base;
  base.set("C:\\QLX\\MSGS\\");
  // BoardFileName is given no base path, so the configuration must hold it before the first call.
  qlx::ToBytes(base, qlx::SystemConfig.data() + qlx::config_offset::kMessagePath);
  // Area 100 still belongs to AREA1 and 101 starts AREA2; 0 falls into AREA1, and 1000 keeps all
  // four digits.
  struct Case {
    uint16_t area;
    qlx::BoardFileKind kind;
    const char* tail;
  } const cases[] = {
      {1, qlx::BoardFileKind::kHeader, "AREA1\\MSGH001.BBS"},
      {9, qlx::BoardFileKind::kText, "AREA1\\MSGT009.BBS"},
      {10, qlx::BoardFileKind::kHeader, "AREA1\\MSGH010.BBS"},
      {99, qlx::BoardFileKind::kText, "AREA1\\MSGT099.BBS"},
      {100, qlx::BoardFileKind::kHeader, "AREA1\\MSGH100.BBS"},
      {101, qlx::BoardFileKind::kText, "AREA2\\MSGT101.BBS"},
      {200, qlx::BoardFileKind::kHeader, "AREA2\\MSGH200.BBS"},
      {1000, qlx::BoardFileKind::kText, "AREA10\\MSGT1000.BBS"},
      {0, qlx::BoardFileKind::kHeader, "AREA1\\MSGH000.BBS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qlx::BoardFileName(c.area, c.kind), std::string("C:\\QLX\\MSGS\\") + c.tail);
}

}  // namespace
