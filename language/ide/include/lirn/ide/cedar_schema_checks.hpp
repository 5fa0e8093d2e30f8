// Warnings about a Cedar schema beyond its syntax: a type or entity type
// referenced but never declared, a name declared twice, an action `in` a
// group that does not exist. The schema reads fine without them, so they are
// warnings. Editor-neutral, keeps no state, never fails. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// Nothing when the schema has syntax errors (those come first). Source
// "lirn"; ranges cover the offending name; characters count Unicode scalar
// values.
std::vector<Diagnostic> cedarschema_check_diagnostics(std::string_view text);

}  // namespace lirn
