#include "lirn/ide/semantic_tokens.hpp"

#include <optional>

#include "lirn/syntax/keywords.hpp"
#include "lirn/syntax/lexer.hpp"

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

std::vector<SemanticToken> semantic_tokens(std::string_view text) {
  std::vector<SemanticToken> out;
  Lexer lexer(text);
  TokenKind previous = TokenKind::Eof;
  while (true) {
    auto next = lexer.next_spanned();
    if (!next || next->token.is(TokenKind::Eof)) return out;
    auto type = type_of(next->token, previous);
    if (!next->token.is(TokenKind::Comment)) previous = next->token.kind;
    if (!type) continue;
    out.push_back(SemanticToken{
        static_cast<std::uint32_t>(*type),
        next->line - 1,
        next->column - 1,
        static_cast<std::uint32_t>(display_text(next->token).size()),
    });
  }
}

std::vector<std::uint32_t> encode_semantic_tokens(const std::vector<SemanticToken>& tokens) {
  std::vector<std::uint32_t> data;
  data.reserve(tokens.size() * 5);
  std::uint32_t prev_line = 0;
  std::uint32_t prev_start = 0;
  for (const auto& t : tokens) {
    // Unsigned wrap-around keeps the arithmetic defined should a caller hand
    // in tokens out of document order; lexer output never is.
    data.push_back(t.line - prev_line);
    data.push_back(t.line == prev_line ? t.start - prev_start : t.start);
    data.push_back(t.length);
    data.push_back(t.token_type);
    data.push_back(0);
    prev_line = t.line;
    prev_start = t.start;
  }
  return data;
}

}  // namespace lirn
