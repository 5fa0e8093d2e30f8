#include "lirn/text/position_index.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lirn/text/positions.hpp"

namespace lirn {
namespace {

// The index must agree with the plain conversion at every offset, including
// offsets inside multi-byte and malformed characters and past the end.
TEST(PositionIndex, AgreesWithTheConversionFromTheStart) {
  const std::string texts[] = {
      "",
      "abc",
      "ab\ncd\n",
      "\n\n\nx",
      "aé𝐱b\nÿ\r\nz",
      "bad \xE2\x82\nnext \xF0\x9F\n\xC3",  // truncated sequences before line feeds and at the end
      "\xC3\xA9\xE2\x82\xAC\n\xF0\x9F\x98\x80 tail",
  };
  for (const std::string& text : texts) {
    const PositionIndex index(text);
    for (std::size_t offset = 0; offset <= text.size() + 2; ++offset) {
      SCOPED_TRACE(text + " @" + std::to_string(offset));
      EXPECT_EQ(index.position(offset), byte_offset_to_position(text, offset));
    }
  }
}

}  // namespace
}  // namespace lirn
