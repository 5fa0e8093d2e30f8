/*
 * Checks is_white_space, is_alphabetic and is_numeric against a table of code points, where each
 * row gives the expected answer of all three.
 */
#include "lirn/text/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lirn {
namespace {

TEST(Unicode, CharacterClasses) {
  struct Case {
    char32_t c;
    bool white_space, alphabetic, numeric;
  };
  // The rows mix ASCII with code points past it and one beyond U+FFFF (0x1D431), and a code point
  // may be both alphabetic and numeric.
  const Case cases[] = {
      {U' ', true, false, false},     {U'\t', true, false, false},   {U'\v', true, false, false},
      {U'\r', true, false, false},    {0x1C, false, false, false},   {0x85, true, false, false},
      {0xA0, true, false, false},     {0x2028, true, false, false},  {0x3000, true, false, false},
      {0x200B, false, false, false},  // zero width space is not White_Space
      {U'a', false, true, false},     {U'Z', false, true, false},    {U'_', false, false, false},
      {U'7', false, false, true},     {0xE9, false, true, false},    {0x3042, false, true, false},
      {0x2160, false, true, true},    // Roman numeral one: a letter number, also Alphabetic
      {0x0662, false, false, true},   {0xB2, false, false, true},    {0x20AC, false, false, false},
      {0x1D431, false, true, false},
  };
  for (const auto& c : cases) {
    // Prints the code point in decimal so a failure names its row, e.g. 0x2028 shows as 8232.
    SCOPED_TRACE(std::to_string(static_cast<unsigned>(c.c)));
    EXPECT_EQ(is_white_space(c.c), c.white_space);
    EXPECT_EQ(is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(is_numeric(c.c), c.numeric);
  }
}

}  // namespace
}  // namespace lirn
