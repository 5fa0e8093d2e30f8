// Small UTF-8 helpers shared by the Cedar lexer and debug texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lirn::cedar::detail {

// Decodes the scalar value starting at text[pos]; `length` receives the bytes
// it takes. An invalid or truncated sequence is one byte standing for U+FFFD.
char32_t decode_utf8(std::string_view text, std::size_t pos, std::size_t& length);

void append_utf8(std::string& out, char32_t c);

}  // namespace lirn::cedar::detail
