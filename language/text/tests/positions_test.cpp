#include "lirn/text/positions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lirn {
namespace {

TEST(ByteOffsetToPosition, CountsCharactersSinceTheLastLineFeed) {
  struct Case {
    std::string_view text;
    std::size_t offset;
    Position expected;
  };
  const Case cases[] = {
      {"", 0, {0, 0}},
      {"abc", 0, {0, 0}},
      {"ab\ncd", 3, {1, 0}},
      {"ab\ncd", 4, {1, 1}},
      {"é", 2, {0, 1}},
      {"é", 1, {0, 1}},  // inside a character: that character counts
      {"aé𝐱b", 7, {0, 3}},
      {"a\r\nb", 2, {0, 2}},  // "\r" is a character
      {"a\r\nb", 3, {1, 0}},
      {"ab\n", 99, {1, 0}},  // past the end: after the last character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.offset));
    EXPECT_EQ(byte_offset_to_position(c.text, c.offset), c.expected);
  }
}

}  // namespace
}  // namespace lirn
