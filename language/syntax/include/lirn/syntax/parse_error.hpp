// The error of the hand-written Lirn front end (lexer or parser): the first
// fault found, with its 1-based position. The compiler reuses it for its own
// errors with no token and position 0, 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lirn/syntax/lexer.hpp"

namespace lirn {

struct ParseError {
  std::string message;
  // 1-based, column in Unicode scalar values: the first character of the
  // token where parsing stopped, or the lexer's position for lexical errors;
  // 0, 0 when the parser ran past the last token.
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::optional<Token> found;  // absent for lexical errors

  friend bool operator==(const ParseError&, const ParseError&) = default;
};

}  // namespace lirn
