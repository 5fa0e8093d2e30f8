#include "lirn/ide/syntax_diagnostics.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/positions.hpp"
#include "lexical_scan.hpp"

namespace lirn {

namespace {

constexpr std::size_t kMaxReportedErrors = 5;

Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string message) {
  Diagnostic d;
  d.range = range;
  d.severity = severity;
  d.source = "lirn";
  d.message = std::move(message);
  return d;
}

// A string left open swallows the rest of the file in the grammar, which
// gives poor errors: report the opening quote up to the end of its line.
Diagnostic unterminated_string(std::string_view text, std::size_t open) {
  const std::size_t line_end = std::min(text.find('\n', open), text.size());
  return make_diagnostic(Range{byte_offset_to_position(text, open), byte_offset_to_position(text, line_end)},
                         DiagnosticSeverity::Error, "Unterminated string literal");
}

// An Unexpected error made only of comment text and whitespace is tree-sitter
// tripping over a comment, not a fault the user can see. An empty error is
// never of that kind: it marks a place where something is wrong.
bool only_comments(const grammar::GrammarError& error, std::string_view text, const LexicalScan& scan) {
  const std::size_t start = std::min<std::size_t>(error.start_byte, text.size());
  const std::size_t end = std::min<std::size_t>(error.end_byte, text.size());
  return start < end && only_comments_or_blanks(text, scan, start, end);
}

std::string error_message(const grammar::GrammarError& error) {
  switch (error.kind) {
    case grammar::GrammarErrorKind::Missing:
      return "Missing: " + error.node_kind;
    case grammar::GrammarErrorKind::Unexpected:
      return "Parse error";
    case grammar::GrammarErrorKind::Extraction:
      return "Failed to extract " + error.record + "." + error.field + ": " + error.reason;
  }
  return "Parse error";
}

// Where the schema-aware diagnostics join a clean parse; `program` is the
// hand-written parser's reading when the caller made it already.
std::vector<Diagnostic> clean_parse_diagnostics(std::string_view text, const std::vector<grammar::TopLevelItem>& items,
                                                const tl::expected<Program, ParseError>* program,
                                                const std::vector<ModuleDef>& imported_modules) {
  return program ? semantic_diagnostics(text, items, *program, imported_modules)
                 : semantic_diagnostics(text, items, imported_modules);
}

}  // namespace

Diagnostic ts_error_to_diagnostic(const grammar::GrammarError& error, std::string_view text) {
  const std::size_t start = std::min<std::size_t>(error.start_byte, text.size());
  const std::size_t end = std::max(start, std::min<std::size_t>(error.end_byte, text.size()));
  // The end counted on from the start: an error near the end of a large
  // file is not counted from the top twice.
  const Position from = byte_offset_to_position(text, start);
  const Position to = byte_offset_to_position(text.substr(start), end - start);
  const Position end_position = to.line == 0 ? Position{from.line, from.character + to.character}
                                             : Position{from.line + to.line, to.character};
  return make_diagnostic(Range{from, end_position}, DiagnosticSeverity::Error, error_message(error));
}

namespace {

// The grammar's errors worth showing: those made only of comments are
// dropped, unless nothing else is left, since a file with a syntax error must
// never look clean.
std::vector<const grammar::GrammarError*> reported_errors(const std::vector<grammar::GrammarError>& errors,
                                                          std::string_view text, const LexicalScan& scan) {
  std::vector<const grammar::GrammarError*> kept;
  for (const auto& error : errors) {
    if (error.kind == grammar::GrammarErrorKind::Unexpected && only_comments(error, text, scan)) continue;
    kept.push_back(&error);
  }
  if (kept.empty() && !errors.empty()) kept.push_back(&errors.front());
  return kept;
}

std::vector<Diagnostic> grammar_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                            const LexicalScan& scan, const tl::expected<Program, ParseError>* program,
                                            const std::vector<ModuleDef>& imported_modules);
}  // namespace

std::vector<Diagnostic> parse_diagnostics(std::string_view text) {
  const LexicalScan scan = scan_text(text);
  if (scan.unterminated_string) return {unterminated_string(text, *scan.unterminated_string)};
  return grammar_diagnostics(text, grammar::parse_grammar(text), scan, nullptr, {});
}

std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed) {
  return parse_diagnostics(text, parsed, std::vector<ModuleDef>{});
}

std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                          const std::vector<ModuleDef>& imported_modules) {
  const LexicalScan scan = scan_text(text);
  if (scan.unterminated_string) return {unterminated_string(text, *scan.unterminated_string)};
  return grammar_diagnostics(text, parsed, scan, nullptr, imported_modules);
}

std::vector<Diagnostic> parse_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                          const tl::expected<Program, ParseError>& program,
                                          const std::vector<ModuleDef>& imported_modules) {
  const LexicalScan scan = scan_text(text);
  if (scan.unterminated_string) return {unterminated_string(text, *scan.unterminated_string)};
  return grammar_diagnostics(text, parsed, scan, &program, imported_modules);
}

namespace {

std::vector<Diagnostic> grammar_diagnostics(std::string_view text, const grammar::GrammarParse& parsed,
                                            const LexicalScan& scan, const tl::expected<Program, ParseError>* program,
                                            const std::vector<ModuleDef>& imported_modules) {
  const auto kept = reported_errors(parsed.errors, text, scan);
  std::vector<Diagnostic> out;
  for (std::size_t i = 0; i < kept.size() && i < kMaxReportedErrors; ++i) {
    out.push_back(ts_error_to_diagnostic(*kept[i], text));
  }
  if (kept.size() > kMaxReportedErrors) {
    const std::size_t more = kept.size() - kMaxReportedErrors;
    Diagnostic summary = out.back();
    summary.severity = DiagnosticSeverity::Hint;
    summary.message = "...and " + std::to_string(more) + (more == 1 ? " more error" : " more errors") +
                      " (fix the errors above first)";
    out.push_back(std::move(summary));
  }
  if (!out.empty()) {
    // An extraction error only says the records cannot hold the shape the
    // grammar took; where the hand-written parser refuses the text as well,
    // its message says what the author got wrong.
    const bool only_extraction = std::all_of(kept.begin(), kept.end(), [](const grammar::GrammarError* error) {
      return error->kind == grammar::GrammarErrorKind::Extraction;
    });
    if (!only_extraction) return out;
    std::optional<tl::expected<Program, ParseError>> own;
    if (program == nullptr) program = &own.emplace(Parser::parse_with_tests(text));
    return *program ? out : semantic_diagnostics(text, {}, *program);
  }
  if (!parsed.program) return {};
  return clean_parse_diagnostics(text, parsed.program->items, program, imported_modules);
}

}  // namespace

}  // namespace lirn
