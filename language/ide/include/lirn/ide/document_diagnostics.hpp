// The diagnostics shown for a whole document, chosen by the kind its name
// gives it; shared by the language server and the command-line tool so both
// report the same list. Pure functions, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

// The first list published for a document: for Lirn the syntax, schema and
// lint diagnostics; for a Cedar schema its grammar's errors; for a Cedar
// policy the hand-written parser's and conversion's diagnostics when there
// are any, otherwise its grammar's errors (so a syntax error is never
// reported twice).
std::vector<Diagnostic> document_diagnostics(DocumentKind kind, std::string_view text);

}  // namespace lirn
