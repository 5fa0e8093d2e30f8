/*
 * Decodes one UTF-8 scalar value at a time, turning each malformed or truncated sequence into
 * U+FFFD one byte wide, and builds validation, whole-text decoding and encoding on that decoder.
 * is_valid_utf8 relies on that one-byte width to tell a malformed byte from a real U+FFFD.
 */
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

DecodedChar decode_utf8(std::string_view text, std::size_t offset) {
  if (offset >= text.size()) return {0, 0};
  const auto b0 = static_cast<unsigned char>(text[offset]);
  if (b0 < 0x80) return {b0, 1};

  std::size_t len = 0;
  char32_t value = 0;
  char32_t min = 0;
  // The lead byte's high bits give the length, its low bits start the value, and min is the
  // smallest value that length may encode.
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, value = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, value = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, value = b0 & 0x07, min = 0x10000;
  } else {
    return {kReplacement, 1};
  }
  // A sequence cut off by the end of the text consumes only its lead byte.
  if (text.size() - offset < len) return {kReplacement, 1};
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[offset + i]);
    if (!is_continuation(b)) return {kReplacement, 1};
    // Each continuation byte adds six bits: "é" is C3 A9, giving (0x03 << 6) | 0x29 = 0xE9.
    value = (value << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past the last scalar are malformed.
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {kReplacement, 1};
  }
  return {value, len};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // most text: no decoding
      ++i;
      continue;
    }
    const DecodedChar decoded = decode_utf8(text, i);
    if (is_malformed(decoded)) return false;
    i += decoded.width;
  }
  return true;
}

std::vector<char32_t> decode_utf8_all(std::string_view text) {
  std::vector<char32_t> chars;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = decode_utf8(text, i);
    chars.push_back(c.value);
    i += c.width;
  }
  return chars;
}

void append_utf8(std::string& out, char32_t c) {
  // Replacing out-of-range values first means every branch below encodes a scalar value.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // Two bytes carry 11 bits: 0xE9 becomes 0xC3 0xA9.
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

}  // namespace lirn
