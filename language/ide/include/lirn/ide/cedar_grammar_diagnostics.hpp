// Diagnostics of Cedar policy and schema files from the generated grammars.
// Editor-neutral: takes the whole document text, keeps no state, never
// fails and returns fresh values. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// Policy file, generated grammar: every syntax error of the grammar parse,
// except unexpected-token errors that cover only comments and white space.
// Source "lirn"; columns count bytes.
std::vector<Diagnostic> cedar_ts_parse_diagnostics(std::string_view text);

// Schema file: as cedar_ts_parse_diagnostics, with the schema grammar.
std::vector<Diagnostic> cedarschema_parse_diagnostics(std::string_view text);

}  // namespace lirn
