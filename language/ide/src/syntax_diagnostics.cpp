#include "lirn/ide/syntax_diagnostics.hpp"

#include <algorithm>
#include <string>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/positions.hpp"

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

// A line left inside a string literal, or the open quote's byte offset.
std::optional<std::size_t> unterminated_string_start(std::string_view line) {
  bool inside = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      if (!inside) start = i;
      inside = !inside;
    } else if (c == '\\' && inside) {
      if (i + 1 == line.size()) return start;
      ++i;  // the escaped character cannot close the string
      // Skip the rest of a multi-byte escaped character as well.
      while (i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  if (inside) return start;
  return std::nullopt;
}

// Cheap line-by-line check that runs before the grammar: a string left open
// swallows the rest of the file in the grammar, which gives poor errors.
std::vector<Diagnostic> unterminated_strings(std::string_view text) {
  std::vector<Diagnostic> out;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (auto start = unterminated_string_start(lines[n])) {
      const auto line = static_cast<std::uint32_t>(n);
      out.push_back(make_diagnostic(Range{{line, static_cast<std::uint32_t>(*start)},
                                          {line, static_cast<std::uint32_t>(lines[n].size())}},
                                    DiagnosticSeverity::Error, "Unterminated string literal"));
    }
  }
  return out;
}

// Marks every byte that lies in a `//` comment (strings are not considered).
std::vector<bool> comment_bytes(std::string_view text) {
  std::vector<bool> in_comment(text.size(), false);
  for (std::size_t i = 0; i + 1 < text.size();) {
    if (text[i] == '/' && text[i + 1] == '/') {
      const std::size_t end = std::min(text.find('\n', i), text.size());
      std::fill(in_comment.begin() + static_cast<std::ptrdiff_t>(i),
                in_comment.begin() + static_cast<std::ptrdiff_t>(end), true);
      i = end + 1;
    } else {
      ++i;
    }
  }
  return in_comment;
}

bool ignorable_byte(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// An Unexpected error made only of comment text and whitespace is tree-sitter
// tripping over a comment, not a fault the user can see.
bool only_comments(const grammar::GrammarError& error, std::string_view text,
                   const std::vector<bool>& in_comment) {
  const std::size_t start = std::min<std::size_t>(error.start_byte, text.size());
  const std::size_t end = std::min<std::size_t>(error.end_byte, text.size());
  for (std::size_t i = start; i < end; ++i) {
    if (!in_comment[i] && !ignorable_byte(text[i])) return false;
  }
  return true;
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

// Where the schema-aware diagnostics join a clean parse.
std::vector<Diagnostic> clean_parse_diagnostics(std::string_view text,
                                                const std::vector<grammar::TopLevelItem>& items) {
  return semantic_diagnostics(text, items);
}

}  // namespace

Diagnostic ts_error_to_diagnostic(const grammar::GrammarError& error, std::string_view text) {
  const std::size_t start = std::min<std::size_t>(error.start_byte, text.size());
  const std::size_t end = std::min<std::size_t>(error.end_byte, text.size());
  return make_diagnostic(Range{byte_offset_to_position(text, start), byte_offset_to_position(text, end)},
                         DiagnosticSeverity::Error, error_message(error));
}

std::vector<Diagnostic> parse_diagnostics(std::string_view text) {
  if (auto unterminated = unterminated_strings(text); !unterminated.empty()) return unterminated;

  const grammar::GrammarParse parsed = grammar::parse_grammar(text);
  const std::vector<bool> in_comment = comment_bytes(text);
  std::vector<Diagnostic> out;
  std::size_t kept = 0;
  for (const auto& error : parsed.errors) {
    if (error.kind == grammar::GrammarErrorKind::Unexpected &&
        (error.start_byte >= error.end_byte || only_comments(error, text, in_comment))) {
      continue;
    }
    ++kept;
    if (out.size() < kMaxReportedErrors) out.push_back(ts_error_to_diagnostic(error, text));
  }
  if (kept > kMaxReportedErrors) {
    const std::size_t more = kept - kMaxReportedErrors;
    Diagnostic summary = out.back();
    summary.severity = DiagnosticSeverity::Hint;
    summary.message = "...and " + std::to_string(more) + (more == 1 ? " more error" : " more errors") +
                      " (fix the errors above first)";
    out.push_back(std::move(summary));
  }
  if (!out.empty()) return out;
  if (!parsed.program) return {};
  return clean_parse_diagnostics(text, parsed.program->items);
}

}  // namespace lirn
