// Feeds arbitrary bytes to the hand-written Lirn lexer and parser (with and
// without test blocks), checking that they never crash, hang or exhaust the
// stack, and that their results keep their own promises: tokens in document
// order ending with one Eof, lexical errors passed on unchanged, positions
// inside the text, and a file that parses with its tests also parses
// without them, to the same items.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lirn/syntax/lexer.hpp"
#include "lirn/syntax/parser.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

bool before(std::uint32_t line_a, std::uint32_t col_a, std::uint32_t line_b, std::uint32_t col_b) {
  return line_a < line_b || (line_a == line_b && col_a < col_b);
}

// Walks the lexer by hand, comments included: every token starts after the
// previous one, the cursor stays in the text, and Eof repeats.
void check_token_walk(std::string_view text) {
  lirn::Lexer lexer(text);
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  for (std::size_t steps = 0;; ++steps) {
    require(steps <= text.size() + 1);  // each token but Eof consumes a character
    auto next = lexer.next_spanned();
    require(lexer.offset() <= text.size());
    if (!next) return;
    require(before(line, column, next->line, next->column));
    line = next->line;
    column = next->column;
    if (next->token.is(lirn::TokenKind::Eof)) {
      auto again = lexer.next_spanned();
      require(again && again->token.is(lirn::TokenKind::Eof) && again->line == line && again->column == column);
      return;
    }
  }
}

void check_error(const lirn::ParseError& e, std::uint32_t lines) {
  require(!e.message.empty());
  require((e.line == 0 && e.column == 0) || (e.line >= 1 && e.line <= lines && e.column >= 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n') + 1);

  check_token_walk(text);
  const auto tokens = lirn::tokenize_spanned(text);
  if (tokens) {
    require(!tokens->empty() && tokens->back().token.is(lirn::TokenKind::Eof));
    for (std::size_t i = 0; i + 1 < tokens->size(); ++i) {
      const auto& t = (*tokens)[i];
      require(!t.token.is(lirn::TokenKind::Eof) && !t.token.is(lirn::TokenKind::Comment));
    }
  }

  const auto plain = lirn::Parser::parse(text);
  const auto with_tests = lirn::Parser::parse_with_tests(text);
  for (const auto* result : {&plain, &with_tests}) {
    if (result->has_value()) {
      require(tokens.has_value());
      continue;
    }
    check_error(result->error(), lines);
    if (!tokens) {
      // A lexical error reaches the caller as it is, with no offending token.
      require(result->error().message == tokens.error().message && !result->error().found);
      require(result->error().line == tokens.error().line && result->error().column == tokens.error().column);
    }
  }
  if (with_tests) {
    require(plain.has_value());
    require(plain->rules.size() == with_tests->rules.size());
    require(plain->modules.size() == with_tests->modules.size());
    require(plain->asserts.size() == with_tests->asserts.size());
    require(plain->imports == with_tests->imports && plain->uses_schema == with_tests->uses_schema);
    require(plain->tests.empty());
  }
  return 0;
}
