// Diagnostics of Cedar policy and schema files from the generated grammars:
// their syntax errors, minus unexpected-token errors that cover nothing but
// comments and white space.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "lirn/cedar/cedar_grammar.hpp"
#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn {
namespace {

using ByteRange = std::pair<std::size_t, std::size_t>;  // [begin, end)

// Every `//` comment, up to the next line feed. Strings are skipped: a `//`
// inside one (`"http://x"`) starts no comment, and taking it for one would
// hide a real error later on its line. An unterminated string runs to the
// end, which can only keep more errors, never hide one.
std::vector<ByteRange> comment_ranges(std::string_view text) {
  std::vector<ByteRange> ranges;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      ++i;
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      const std::size_t end = std::min(text.find('\n', i), text.size());
      ranges.emplace_back(i, end);
      i = end;
    } else {
      ++i;
    }
  }
  return ranges;
}

bool is_blank_byte(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// True when every byte of [begin, end) (clipped to the text) is white space
// or lies in a comment; so also for an empty range.
bool only_comments_or_blanks(std::string_view text, const std::vector<ByteRange>& comments, std::size_t begin,
                             std::size_t end) {
  end = std::min(end, text.size());
  auto comment = comments.begin();
  for (std::size_t i = begin; i < end; ++i) {
    while (comment != comments.end() && comment->second <= i) ++comment;
    const bool in_comment = comment != comments.end() && comment->first <= i;
    if (!in_comment && !is_blank_byte(text[i])) return false;
  }
  return true;
}

std::vector<Diagnostic> grammar_diagnostics(const std::vector<grammar::GrammarError>& errors, std::string_view text) {
  const std::vector<ByteRange> comments = comment_ranges(text);
  std::vector<Diagnostic> out;
  for (const grammar::GrammarError& error : errors) {
    if (error.kind == grammar::GrammarErrorKind::Unexpected &&
        only_comments_or_blanks(text, comments, error.start_byte, error.end_byte)) {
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
