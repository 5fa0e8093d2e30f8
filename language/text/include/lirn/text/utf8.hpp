// UTF-8 decoding one scalar value at a time, for the scanners and position
// conversions. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lirn {

struct DecodedChar {
  char32_t value = 0;
  std::size_t width = 0;  // bytes consumed, at least 1 unless at end
};

// Decodes the scalar value starting at byte `offset` of `text`. A malformed
// or truncated sequence decodes as U+FFFD and consumes one byte, so a walk
// always advances and never reads past the end. At or past the end the
// result has width 0.
DecodedChar decode_utf8(std::string_view text, std::size_t offset);

// Whether `decoded` is what decode_utf8 makes of a malformed byte (a real
// U+FFFD is three bytes wide).
inline bool is_malformed(const DecodedChar& decoded) { return decoded.value == U'\uFFFD' && decoded.width == 1; }

// Whether every byte of `text` belongs to a well-formed UTF-8 sequence
// (overlong forms, surrogates and cut sequences do not).
bool is_valid_utf8(std::string_view text);

// Every scalar value of `text` in order, decoded as by `decode_utf8`
// (malformed bytes become one U+FFFD each).
std::vector<char32_t> decode_utf8_all(std::string_view text);

// Appends the UTF-8 encoding of `c` to `out` (U+FFFD for surrogates and
// values past U+10FFFF).
void append_utf8(std::string& out, char32_t c);

}  // namespace lirn
