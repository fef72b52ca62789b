// The span reader hands out each span of the file as it is, wherever the
// spans lie: in order (read on in growing runs), across the end of what
// the buffer holds, after a jump back or ahead, and none past the end.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/harness.h"
#include "tools/records/streams.h"

namespace {

using qlx::records::SpanReader;

constexpr size_t kMost = SpanReader::kMostAtOnce;

// Bytes that differ from their neighbours at every offset of a few MiB.
std::string Pattern(size_t n) {
  std::string bytes(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

TEST(SpanReaderTest, HandsOutEachSpanAsTheFileHoldsIt) {
  struct Span {
    uint64_t offset;
    size_t length;
  };
  struct Case {
    const char* name;
    std::vector<Span> spans;
  };
  const size_t size = 3 * kMost + 1000;
  const Case cases[] = {
      {"in order", {{0, 100}, {100, 5000}, {5100, 70000}, {75100, kMost}, {75100 + kMost, 10}}},
      {"each the whole buffer", {{0, kMost}, {kMost, kMost}, {2 * kMost, kMost}, {3 * kMost, 1000}}},
      {"gaps between", {{10, 20}, {40, 30000}, {30100, kMost - 5}, {30100 + kMost, 7}}},
      {"back and ahead", {{2 * kMost, 500}, {0, 300}, {300, kMost}, {kMost + 299, 2}, {size - 1, 1}}},
      {"overlapping", {{0, 1000}, {500, 1000}, {499, kMost}, {1000, 10}}},
      {"the last byte", {{size - kMost, kMost}, {size - 1, 1}}},
  };
  harness::TempTree tree;
  const std::string bytes = Pattern(size);
  tree.Write("TEXT.BBS", bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpanReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(tree.path("TEXT.BBS"), error)) << error;
    EXPECT_EQ(reader.size(), size);
    for (const Span& s : c.spans) {
      SCOPED_TRACE(::testing::Message() << s.offset << " + " << s.length);
      const char* view = reader.View(s.offset, s.length);
      ASSERT_NE(view, nullptr);
      EXPECT_TRUE(std::string(view, s.length) == bytes.substr(s.offset, s.length));
    }
  }
}

TEST(SpanReaderTest, NoSpanPastTheEndOrLongerThanTheBuffer) {
  harness::TempTree tree;
  tree.Write("TEXT.BBS", Pattern(5000));
  SpanReader reader;
  std::string error;
  ASSERT_TRUE(reader.Open(tree.path("TEXT.BBS"), error)) << error;
  EXPECT_EQ(reader.View(4000, 1001), nullptr);
  EXPECT_EQ(reader.View(6000, 1), nullptr);
  EXPECT_EQ(reader.View(0, kMost + 1), nullptr);
  // The reader goes on after a span it could not give.
  ASSERT_NE(reader.View(4000, 1000), nullptr);
  EXPECT_FALSE(SpanReader().Open(tree.path("NOSUCH.BBS"), error));
  EXPECT_FALSE(SpanReader().Open(tree.root(), error));
}

}  // namespace
