// Lexer of the hand-written Cedar front end: a whole text to tokens.
#pragma once

#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/cedar/token.hpp"

namespace lirn::cedar {

// Every token of `text` in order, ending with exactly one Eof, or the first
// lexical error. Invalid UTF-8 bytes count as U+FFFD characters.
tl::expected<std::vector<Spanned>, CedarParseError> tokenize(std::string_view text);

}  // namespace lirn::cedar
