// JSON text in and out. The JSON library's parser and printer are large
// templates; instantiating them here once keeps every other file that reads
// or writes JSON quick to build (several seconds each under the sanitizers).
// Pure functions, safe to call from any thread; they never throw.
#pragma once

#include <string>
#include <string_view>

#include "lirn/syntax/ast.hpp"

namespace lirn {

// The value of a JSON text, or a discarded value (`is_discarded()`) when the
// text is not JSON.
Json parse_json(std::string_view text);

// The value as JSON text: compact, or with `indent` spaces per level when
// `indent` is not negative. Invalid UTF-8 in strings is written as U+FFFD
// instead of failing.
std::string json_text(const Json& value, int indent = -1);

}  // namespace lirn
