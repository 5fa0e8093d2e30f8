#include "lirn/ide/document_diagnostics.hpp"

#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn {

std::vector<Diagnostic> document_diagnostics(DocumentKind kind, std::string_view text) {
  switch (kind) {
    case DocumentKind::CedarSchema: return cedarschema_parse_diagnostics(text);
    case DocumentKind::CedarPolicy: {
      auto from_parser = cedar_parse_diagnostics(text);
      if (!from_parser.empty()) return from_parser;
      return cedar_ts_parse_diagnostics(text);
    }
    case DocumentKind::Lirn: break;
  }
  return parse_diagnostics(text);
}

}  // namespace lirn
