// Diagnostics of one Lirn file: unterminated strings, the grammar's syntax
// errors (at most five plus a summary), and on a clean parse the schema-aware
// checks. Pure function of the text, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/lsp/types.hpp"

namespace lirn {

std::vector<Diagnostic> parse_diagnostics(std::string_view text);

}  // namespace lirn
