// Diagnostics of Cedar policy and schema files from the generated grammars:
// their syntax errors, minus unexpected-token errors that cover nothing but
// comments and white space.
#include <string_view>
#include <vector>

#include "lirn/cedar/cedar_grammar.hpp"
#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"
#include "lexical_scan.hpp"

namespace lirn {
namespace {

std::vector<Diagnostic> grammar_diagnostics(const std::vector<grammar::GrammarError>& errors, std::string_view text) {
  // A `//` inside a string starts no comment; an unterminated string runs
  // to the end, which can only keep more errors, never hide one.
  const LexicalScan scan = scan_text(text);
  std::vector<Diagnostic> out;
  for (const grammar::GrammarError& error : errors) {
    if (error.kind == grammar::GrammarErrorKind::Unexpected &&
        only_comments_or_blanks(text, scan, error.start_byte, error.end_byte)) {
      continue;
    }
    out.push_back(ts_error_to_diagnostic(error, text));
  }
  return out;
}

}  // namespace

std::vector<Diagnostic> cedar_ts_parse_diagnostics(std::string_view text) {
  return grammar_diagnostics(cedar_grammar::syntax_errors(text), text);
}

std::vector<Diagnostic> cedarschema_parse_diagnostics(std::string_view text) {
  return grammar_diagnostics(cedar_schema_grammar::parse_schema(text).errors, text);
}

}  // namespace lirn
