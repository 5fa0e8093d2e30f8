/*
 * Builds the diagnostics for a file too large for the full check. The hand-written parser that
 * matches the file's kind runs once, and its syntax errors are kept. An Information notice naming
 * the skipped analyses is always appended last, so a clean parse still yields one line.
 */
#include "syntax_only_check.hpp"

#include <string>

#include "inline_test_run.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn::cli {
namespace {

Diagnostic notice(DocumentKind kind, std::size_t size) {
  Diagnostic diagnostic;
  diagnostic.severity = DiagnosticSeverity::Information;
  diagnostic.source = kind == DocumentKind::Lirn ? "lirn" : "cedar";
  // Sizes are floored to whole KiB, so a file one byte over the limit (262145 bytes) reads as "256
  // KiB, over 256 KiB".
  diagnostic.message = "Large file (" + std::to_string(size / 1024) + " KiB, over " +
                       std::to_string(kFullCheckLimit / 1024) +
                       " KiB): only the syntax was checked; schema checks, lint and inline tests "
                       "were skipped";
  return diagnostic;
}

}  // namespace

std::vector<Diagnostic> syntax_only_diagnostics(DocumentKind kind, std::string_view text) {
  std::vector<Diagnostic> out;
  switch (kind) {
    case DocumentKind::Lirn:
      if (const auto program = Parser::parse_with_tests(text); !program)
        out.push_back(parse_error_diagnostic(program.error(), program.error().message));
      break;
    case DocumentKind::CedarPolicy: out = cedar_parse_diagnostics(text); break;
    case DocumentKind::CedarSchema: out = cedarschema_parse_diagnostics(text); break;
  }
  out.push_back(notice(kind, text.size()));
  return out;
}

}  // namespace lirn::cli
