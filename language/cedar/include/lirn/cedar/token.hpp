// Tokens of the hand-written Cedar front end and its error record. Separate
// from the Lirn lexer's tokens: the two front ends share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lirn::cedar {

enum class TokenKind {
  Permit,
  Forbid,
  When,
  Unless,
  If,
  Then,
  Else,
  In,
  Like,
  Has,
  Is,
  True,
  False,
  Principal,
  Action,
  Resource,
  Context,
  LParen,
  RParen,
  LBracket,
  RBracket,
  LBrace,
  RBrace,
  Comma,
  Semi,
  Dot,
  ColonColon,
  At,
  Colon,
  Eq,
  Neq,
  Lt,
  Lte,
  Gt,
  Gte,
  And,
  Or,
  Not,
  Plus,
  Minus,
  Star,
  Ident,        // text: the identifier
  Str,          // text: the literal after escape processing
  Int,          // int_value
  SlotPrincipal,
  SlotResource,
  Eof,
};

struct Token {
  TokenKind kind = TokenKind::Eof;
  std::string text;            // Ident and Str only
  std::int64_t int_value = 0;  // Int only
  // Str only: the literal held `\*`, a star that `like` must match literally.
  // Not part of token equality.
  bool escaped_star = false;

  // Kinds equal and, for payload kinds, payloads equal.
  friend bool operator==(const Token& a, const Token& b);
};

// A token and the 1-based line and column (in characters) of its first
// character, and the bytes it covers (`end` exclusive); Eof sits just after
// the last whitespace or comment and covers nothing.
struct Spanned {
  Token token;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The first lexical or syntax error of a Cedar text.
struct CedarParseError {
  std::string message;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

}  // namespace lirn::cedar
