// Unicode character classes used by the scanners, backed by ICU's
// property tables. Pure functions, thread-safe.
#pragma once

namespace lirn {

// The White_Space property.
bool is_white_space(char32_t c);
// The Alphabetic property.
bool is_alphabetic(char32_t c);
// General category Nd, Nl or No.
bool is_numeric(char32_t c);
// Alphabetic or numeric.
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }

// An ASCII letter or underscore, and that or an ASCII digit: the word rule of
// the scanners that look for keywords and names in raw text.
constexpr bool is_ascii_word_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
constexpr bool is_ascii_word_char(char c) { return is_ascii_word_start(c) || (c >= '0' && c <= '9'); }

}  // namespace lirn
