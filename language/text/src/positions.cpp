#include "lirn/text/positions.hpp"

#include "lirn/text/utf8.hpp"

namespace lirn {

Position byte_offset_to_position(std::string_view text, std::size_t offset) {
  Position pos;
  for (std::size_t i = 0; i < text.size() && i < offset;) {
    const auto c = decode_utf8(text, i);
    i += c.width;
    if (c.value == U'\n') {
      ++pos.line;
      pos.character = 0;
    } else {
      ++pos.character;
    }
  }
  return pos;
}

}  // namespace lirn
