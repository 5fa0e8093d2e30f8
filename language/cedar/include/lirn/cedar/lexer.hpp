// Lexer of the hand-written Cedar front end: a whole text to tokens, or one
// token at a time for a parser that keeps only the tokens it looks at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/cedar/token.hpp"

namespace lirn::cedar {

// Every token of `text` in order, ending with exactly one Eof, or the first
// lexical error. Invalid UTF-8 bytes count as U+FFFD characters.
tl::expected<std::vector<Spanned>, CedarParseError> tokenize(std::string_view text);

// Where a token-at-a-time scan of `text` stands.
struct LexerState {
  std::string_view text;
  std::size_t pos = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The token after `state`'s place (Eof at the end, and again on every later
// call) and the place after it, or the first lexical error. The tokens of a
// text read this way are exactly those of `tokenize`.
tl::expected<Spanned, CedarParseError> next_token(LexerState& state);

}  // namespace lirn::cedar
