// The diagnostics shown for a whole document, chosen by the kind its name
// gives it; shared by the language server and the command-line tool so both
// report the same list. Pure functions, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

enum class DocumentKind { Lirn, CedarPolicy, CedarSchema };

// From the name alone (a URI or a path; case-sensitive suffix of the whole
// text): ".cedarschema" is a Cedar schema, ".cedar" a Cedar policy, anything
// else Lirn.
DocumentKind document_kind(std::string_view name);

// Inline tests run only for names ending in ".lirn".
bool runs_inline_tests(std::string_view name);

// The first list published for a document: for Lirn the syntax, schema and
// lint diagnostics; for a Cedar schema its grammar's errors; for a Cedar
// policy the hand-written parser's and conversion's diagnostics when there
// are any, otherwise its grammar's errors (so a syntax error is never
// reported twice).
std::vector<Diagnostic> document_diagnostics(DocumentKind kind, std::string_view text);

}  // namespace lirn
