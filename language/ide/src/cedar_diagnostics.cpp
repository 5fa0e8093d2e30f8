// Diagnostics of Cedar policy files from the hand-written front end: the
// parser's first error, else the conversion's error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lirn/cedar/import.hpp"
#include "lirn/cedar/parser.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/positions.hpp"

namespace lirn {
namespace {


std::uint32_t saturate(std::uint64_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// 1-based line or column to 0-based, staying at 0 for a 0 input.
std::uint64_t zero_based(std::uint64_t one_based) { return one_based == 0 ? 0 : one_based - 1; }

Diagnostic parser_error_diagnostic(std::string_view text, const cedar::CedarParseError& error) {
  const std::uint32_t line = saturate(zero_based(error.line));
  // The parser counts columns in characters; diagnostics are placed in bytes.
  const auto lines = split_lines(text);
  const std::string_view line_text = line < lines.size() ? lines[line] : std::string_view();
  const std::uint64_t column = zero_based(error.column);
  Diagnostic d;
  // The range reaches eleven characters past the start: the error names a
  // token, and the editor needs something visible to underline.
  d.range = {{line, byte_column(line_text, column)}, {line, byte_column(line_text, column + 11)}};
  d.severity = DiagnosticSeverity::Error;
  d.source = "cedar";
  d.message = error.message;
  return d;
}

Diagnostic import_error_diagnostic(const cedar::ImportError& error) {
  const std::uint32_t line = error.line ? saturate(zero_based(*error.line)) : 0;
  Diagnostic d;
  d.range = {{line, 0}, {line, 80}};
  d.severity = DiagnosticSeverity::Warning;
  d.source = "cedar";
  d.message = "Lirn import: " + error.message;
  return d;
}

}  // namespace

std::vector<Diagnostic> cedar_parse_diagnostics(std::string_view text) {
  // Each policy is converted as soon as it is read and then dropped, so a
  // large file is never held as a whole tree; a syntax error anywhere still
  // wins over a refusal, as the file cannot be converted before it parses.
  std::optional<cedar::ImportError> refusal;
  std::size_t index = 0;
  const auto parsed = cedar::parse_each(text, [&](cedar::CedarPolicy&& policy) {
    if (!refusal) refusal = cedar::conversion_error(policy, index);
    ++index;
  });
  if (!parsed) return {parser_error_diagnostic(text, parsed.error())};
  if (refusal) return {import_error_diagnostic(*refusal)};
  return {};
}

}  // namespace lirn
