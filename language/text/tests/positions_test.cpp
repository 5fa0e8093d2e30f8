#include "lirn/text/positions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lirn {
namespace {

TEST(ByteOffsetToPosition, CountsBytesSinceTheLastLineFeed) {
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
      {"é", 2, {0, 2}},
      {"é", 1, {0, 1}},
      {"aé𝐱b", 7, {0, 7}},
      {"a\r\nb", 2, {0, 2}},  // "\r" is a byte of the line
      {"a\r\nb", 3, {1, 0}},
      {"ab\n", 99, {1, 0}},  // past the end: the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.offset));
    EXPECT_EQ(byte_offset_to_position(c.text, c.offset), c.expected);
  }
}

// Character columns (as the hand-written parsers report them) to byte
// columns; past the end of the line each further column is one byte.
TEST(ByteColumn, CountsTheBytesOfTheCharactersBefore) {
  EXPECT_EQ(byte_column("aé😀b", 0), 0u);
  EXPECT_EQ(byte_column("aé😀b", 2), 3u);
  EXPECT_EQ(byte_column("aé😀b", 3), 7u);
  EXPECT_EQ(byte_column("aé😀b", 4), 8u);
  EXPECT_EQ(byte_column("aé😀b", 6), 10u);
  EXPECT_EQ(byte_column("", 3), 3u);
}

TEST(CharIndexAt, FindsTheCharacterHoldingAByteColumn) {
  const std::string_view line = "aé😀b";
  const auto chars = decode_line(line);
  ASSERT_EQ(chars.size(), 4u);
  const std::size_t expected[] = {0, 1, 1, 2, 2, 2, 2, 3, 4, 4};  // byte columns 0..9
  for (std::size_t column = 0; column < std::size(expected); ++column) {
    EXPECT_EQ(char_index_at(chars, line.size(), column), expected[column]) << column;
  }
}

}  // namespace
}  // namespace lirn
