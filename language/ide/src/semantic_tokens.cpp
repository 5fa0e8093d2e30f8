#include "lirn/ide/semantic_tokens.hpp"

#include <algorithm>
#include <optional>

#include "lirn/syntax/keywords.hpp"
#include "lirn/syntax/lexer.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

// Whether a token can end a path: a comparison word right after one is an
// operator, anywhere else a name.
bool ends_path(TokenKind kind) {
  switch (kind) {
    case TokenKind::Ident: case TokenKind::RBracket: case TokenKind::Number: case TokenKind::Actor:
    case TokenKind::Resource: case TokenKind::Action: case TokenKind::Schema:
      return true;
    default:
      return false;
  }
}

// The colour of a token, or nothing for tokens left uncoloured (punctuation
// and the keywords the table marks so).
std::optional<SemanticTokenType> type_of(const Token& token, TokenKind previous) {
  if (const Keyword* keyword = find_keyword(token.kind)) {
    switch (keyword->highlight) {
      case KeywordHighlight::Keyword: return SemanticTokenType::Keyword;
      case KeywordHighlight::Variable: return SemanticTokenType::Variable;
      case KeywordHighlight::None: return std::nullopt;
    }
  }
  using K = TokenKind;
  switch (token.kind) {
    case K::Ident:
      if (ends_path(previous) && find_operator_word(token.text)) return SemanticTokenType::Operator;
      if (token.text == "context" || token.text == "principal") return SemanticTokenType::Variable;
      return SemanticTokenType::Property;
    case K::EqEq: case K::NotEq: case K::LtEq: case K::GtEq: case K::Lt: case K::Gt:
      return SemanticTokenType::Operator;
    case K::String:
      return SemanticTokenType::String;
    case K::Number:
      return SemanticTokenType::Number;
    case K::Comment:
      return SemanticTokenType::Comment;
    default:
      return std::nullopt;
  }
}

}  // namespace

namespace {

// Where the token that the lexer placed at (line, column), both 1-based and
// counted in characters, starts: walked from `from`, a byte offset at
// (from_line, from_column), over the white space the lexer skipped.
std::size_t token_start(std::string_view text, std::size_t from, std::uint32_t from_line, std::uint32_t from_column,
                        const Spanned& token) {
  std::size_t at = from;
  while (at < text.size() && (from_line != token.line || from_column != token.column)) {
    if (text[at] == '\n') {
      ++from_line;
      from_column = 1;
    } else {
      ++from_column;
    }
    at += decode_utf8(text, at).width;
  }
  return at;
}

// The coloured end of a token: no further than its first line, and without
// the trailing white space a comment drops.
std::size_t token_end(std::string_view text, std::size_t start, std::size_t end) {
  end = std::min(end, std::min(text.find('\n', start), text.size()));
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  return end;
}

}  // namespace

std::vector<SemanticToken> semantic_tokens(std::string_view text) {
  std::vector<SemanticToken> out;
  lex_semantic_tokens(text, out);
  return out;
}

bool lex_semantic_tokens(std::string_view text, std::vector<SemanticToken>& out) {
  Lexer lexer(text);
  std::uint32_t line = 0;
  std::size_t line_start = 0;  // byte offset where `line` begins
  TokenKind previous = TokenKind::Eof;
  while (true) {
    const std::size_t from = lexer.offset();
    const std::uint32_t from_line = lexer.line();
    const std::uint32_t from_column = lexer.column();
    auto next = lexer.next_spanned();
    if (!next) return false;
    if (next->token.is(TokenKind::Eof)) return true;
    auto type = type_of(next->token, previous);
    if (!next->token.is(TokenKind::Comment)) previous = next->token.kind;
    if (!type) continue;
    const std::size_t start = token_start(text, from, from_line, from_column, *next);
    const std::size_t end = token_end(text, start, lexer.offset());
    for (; line + 1 < next->line; ++line) line_start = text.find('\n', line_start) + 1;
    out.push_back(SemanticToken{
        static_cast<std::uint32_t>(*type),
        line,
        static_cast<std::uint32_t>(start - line_start),
        static_cast<std::uint32_t>(end - start),
    });
  }
}

std::vector<std::uint32_t> encode_semantic_tokens(const std::vector<SemanticToken>& tokens) {
  std::vector<std::uint32_t> data;
  data.reserve(tokens.size() * 5);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    for (const std::uint32_t number : encoded_token(tokens[k], k == 0 ? SemanticToken{} : tokens[k - 1])) {
      data.push_back(number);
    }
  }
  return data;
}

std::uint32_t encoded_token_number(const std::vector<SemanticToken>& tokens, std::size_t i) {
  return encoded_token(tokens[i / 5], i < 5 ? SemanticToken{} : tokens[i / 5 - 1])[i % 5];
}

}  // namespace lirn
