/*
 * Decodes one UTF-8 scalar value at a byte offset, and appends a code point to a string as UTF-8
 * bytes. The decoder reports through `length` how many bytes it consumed, so a caller steps
 * forward by that amount. Any malformed, truncated, overlong, surrogate or out-of-range sequence
 * yields U+FFFD with length 1, so a scan resumes at the very next byte.
 */
#include "cedar/utf8.hpp"

namespace lirn::cedar::detail {

char32_t decode_utf8(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(pos);
  length = 1;
  if (first < 0x80) return first;
  std::size_t need = 0;
  char32_t value = 0;
  char32_t min = 0;
  if ((first & 0xE0) == 0xC0) {
    need = 1, value = first & 0x1F, min = 0x80;
  } else if ((first & 0xF0) == 0xE0) {
    need = 2, value = first & 0x0F, min = 0x800;
  } else if ((first & 0xF8) == 0xF0) {
    need = 3, value = first & 0x07, min = 0x10000;
  } else {
    return U'\uFFFD';
  }
  // The lead byte plus `need` continuation bytes must all fit: a three-byte lead with only two
  // bytes left leaves size - pos = 2, not more than need = 2, so it counts as truncated.
  if (text.size() - pos <= need) return U'\uFFFD';  // truncated
  for (std::size_t i = 1; i <= need; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    value = (value << 6) | (next & 0x3F);
  }
  // The min check rejects overlong forms: C0 80 decodes to 0, which is below min 0x80.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return U'\uFFFD';
  length = need + 1;
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace lirn::cedar::detail
