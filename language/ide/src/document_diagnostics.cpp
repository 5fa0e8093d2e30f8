#include "lirn/ide/document_diagnostics.hpp"

#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_checks.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn {

std::vector<Diagnostic> document_diagnostics(DocumentKind kind, std::string_view text) {
  switch (kind) {
    case DocumentKind::CedarSchema: {
      auto syntax = cedarschema_parse_diagnostics(text);
      if (!syntax.empty()) return syntax;
      return cedarschema_check_diagnostics(text);
    }
    case DocumentKind::CedarPolicy: {
      // The parser's error stands alone (the grammar would only repeat it);
      // a conversion warning must not hide what the grammar finds.
      auto from_parser = cedar_parse_diagnostics(text);
      const bool parser_error =
          !from_parser.empty() && from_parser.front().severity == DiagnosticSeverity::Error;
      if (parser_error) return from_parser;
      auto from_grammar = cedar_ts_parse_diagnostics(text);
      from_parser.insert(from_parser.end(), from_grammar.begin(), from_grammar.end());
      return from_parser;
    }
    case DocumentKind::Lirn: break;
  }
  return parse_diagnostics(text);
}

}  // namespace lirn
