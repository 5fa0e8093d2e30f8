// Colouring of Cedar policy files.
// Editor-neutral: takes the whole document text, keeps no state, never
// fails and returns fresh values. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/semantic_tokens.hpp"

namespace lirn {

// Policy file colouring by a byte scan that needs no parser; starts and
// lengths count bytes.
std::vector<SemanticToken> cedar_semantic_tokens(std::string_view text);

}  // namespace lirn
