// Byte offsets and positions in the three units editors count in, with the
// line breaks editors count.
#include <gtest/gtest.h>

#include "lirn/text/line_index.hpp"

namespace lirn {
namespace {

constexpr auto U8 = PositionEncoding::Utf8;
constexpr auto U16 = PositionEncoding::Utf16;
constexpr auto U32 = PositionEncoding::Utf32;

// "é" is 2 bytes, "日" 3, "😀" 4 (two UTF-16 units).
TEST(LineIndex, ColumnsInEachUnit) {
  const std::string text = "aé日😀b\nx";
  const LineIndex index(text);
  struct Case {
    std::size_t offset;
    std::uint32_t utf8, utf16, utf32;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {3, 3, 2, 2}, {6, 6, 3, 3}, {10, 10, 5, 4}, {11, 11, 6, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(index.position(c.offset, U8), (Position{0, c.utf8})) << c.offset;
    EXPECT_EQ(index.position(c.offset, U16), (Position{0, c.utf16})) << c.offset;
    EXPECT_EQ(index.position(c.offset, U32), (Position{0, c.utf32})) << c.offset;
    EXPECT_EQ(index.offset({0, c.utf8}, U8), c.offset);
    EXPECT_EQ(index.offset({0, c.utf16}, U16), c.offset);
    EXPECT_EQ(index.offset({0, c.utf32}, U32), c.offset);
  }
  EXPECT_EQ(index.position(12, U16), (Position{1, 0}));
  EXPECT_EQ(index.offset({1, 1}, U16), 13u);
}

TEST(LineIndex, PositionsInsideACharacterOrPastTheEndAreClamped) {
  const std::string text = "a😀\r\nb";  // the emoji is bytes 1..4, "\r\n" bytes 5..6
  const LineIndex index(text);
  EXPECT_EQ(index.offset({0, 2}, U16), 1u);   // between the surrogates: the emoji's start
  EXPECT_EQ(index.position(3, U16), (Position{0, 1}));  // inside the emoji
  EXPECT_EQ(index.offset({0, 99}, U16), 5u);  // past the line: before its break
  EXPECT_EQ(index.position(6, U16), (Position{0, 3}));  // inside "\r\n"
  EXPECT_EQ(index.offset({7, 0}, U16), text.size());
  EXPECT_EQ(index.position(99, U16), (Position{1, 1}));
}

TEST(LineIndex, LineBreaks) {
  const std::string text = "a\nb\r\nc\rd\r";
  const LineIndex any(text);
  ASSERT_EQ(any.line_count(), 5u);
  EXPECT_EQ(any.offset({1, 0}, U8), 2u);
  EXPECT_EQ(any.offset({2, 0}, U8), 5u);
  EXPECT_EQ(any.offset({3, 0}, U8), 7u);  // after the lone "\r"
  EXPECT_EQ(any.position(9, U8), (Position{4, 0}));
  // The language library's rule: a lone "\r" is part of its line.
  const LineIndex newline(text, LineBreaks::Newline);
  ASSERT_EQ(newline.line_count(), 3u);
  EXPECT_EQ(newline.position(7, U8), (Position{2, 2}));
  EXPECT_EQ(newline.offset({1, 5}, U8), 3u);  // "\r\n" is not part of line 1's text
  EXPECT_EQ(LineIndex("").line_count(), 1u);
}

}  // namespace
}  // namespace lirn
