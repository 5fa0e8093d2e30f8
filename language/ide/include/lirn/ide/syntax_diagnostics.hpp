// Diagnostics of one Lirn file: unterminated strings, the grammar's syntax
// errors (at most five plus a summary), and on a clean parse the schema-aware
// checks. Pure function of the text, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/extract.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parse_error.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/schema.hpp"

namespace lirn {

std::vector<Diagnostic> parse_diagnostics(std::string_view text);
// The same from the records of a grammar parse of `text` already made.
std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed);
// The same with the schema declarations of imported files visible to the
// schema checks (the file's own declarations replace theirs).
std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                          const std::vector<ModuleDef>& imported_modules);
// And with the hand-written parser's reading of `text` (with its tests).
std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                          const tl::expected<Program, ParseError>& program,
                                          const std::vector<ModuleDef>& imported_modules = {});

// One grammar error as an editor diagnostic: columns count bytes within
// the line; offsets past the text clamp to its end.
Diagnostic ts_error_to_diagnostic(const grammar::GrammarError& error, std::string_view text);

}  // namespace lirn
