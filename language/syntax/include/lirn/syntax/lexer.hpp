// The hand-written Lirn lexer: turns source text into tokens tagged with the
// 1-based line and column (counted in Unicode scalar values) of their first
// character. Feeds the hand-written parser and the semantic-token feature.
// A `Lexer` is a single-use cursor over one text; the free functions are pure
// and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace lirn {

// The 51 token kinds, in their declaration order (the numeric value of each
// kind is its index in that order).
enum class TokenKind : std::uint8_t {
  Allow,
  Deny,
  If,
  And,
  Or,
  Not,
  In,
  Forall,
  Exists,
  Has,
  Like,
  Use,
  Schema,
  Mod,
  Actor,
  Resource,
  Action,
  Assert,
  Abstract,
  Import,
  On,
  Test,
  Expect,
  Is,
  Ident,
  String,
  Number,
  True,
  False,
  Null,
  EqEq,
  NotEq,
  Lt,
  Gt,
  LtEq,
  GtEq,
  Dot,
  Comma,
  Colon,
  Semicolon,
  Pipe,
  Question,
  LParen,
  RParen,
  LBrace,
  RBrace,
  LBracket,
  RBracket,
  Underscore,
  Comment,
  Eof,
};

inline constexpr std::size_t kTokenKindCount = 51;

// The kind's name as written in code ("Allow", "EqEq", "Eof").
std::string_view token_kind_name(TokenKind kind);

// One token. `text` is the payload of Ident (identifier text), String
// (decoded text) and Comment (trimmed text); `number` the payload of Number.
// Both are empty/zero for every other kind.
struct Token {
  TokenKind kind = TokenKind::Eof;
  std::string text;
  double number = 0.0;

  Token() = default;
  explicit Token(TokenKind k) : kind(k) {}

  static Token ident(std::string text);
  static Token string(std::string text);
  static Token comment(std::string text);
  static Token num(double value);

  bool is(TokenKind k) const { return kind == k; }

  // Kinds equal, and for Ident/String/Comment byte-equal texts; two Number
  // tokens are equal when their values compare equal as floats (so 0 == -0).
  friend bool operator==(const Token& a, const Token& b);
};

// What the parser's error messages print for a token: the keyword or
// operator itself, the identifier text, the decoded string text, the number
// in its shortest exact decimal form, "// " + comment text, or "EOF".
std::string display_text(const Token& token);

// Shortest decimal text that reads back as exactly `value`, never with an
// exponent ("5", "0.5", "-3", "1000000000000000000000"); "inf" / "-inf" for
// infinities, "-0" for negative zero.
std::string format_number(double value);

// A keyword kind for one of the keywords of keywords.def (exact,
// case-sensitive), else
// Ident(word).
Token keyword_or_ident(std::string_view word);

struct Spanned {
  Token token;
  std::uint32_t line = 1;    // 1-based
  std::uint32_t column = 1;  // 1-based, in Unicode scalar values
  friend bool operator==(const Spanned&, const Spanned&) = default;
};

struct LexError {
  std::string message;
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  friend bool operator==(const LexError&, const LexError&) = default;
};

class Lexer {
 public:
  // Starts at line 1, column 1. `source` must outlive the lexer.
  explicit Lexer(std::string_view source);

  // The next token, comments included; Eof (repeatedly) once the input is
  // exhausted; or the lexical error at the cursor.
  tl::expected<Spanned, LexError> next_spanned();

  // Every token but comments, ending with exactly one Eof, or the first
  // lexical error.
  static tl::expected<std::vector<Spanned>, LexError> tokenize_spanned(std::string_view source);

  // Position of the next unread character.
  std::uint32_t line() const { return line_; }
  std::uint32_t column() const { return column_; }
  // Byte offset of the next unread character.
  std::size_t offset() const { return pos_; }

 private:
  // The scanners work on bytes: ASCII is handled inline and only other
  // characters are decoded, so the common case costs a table lookup per byte.
  std::optional<char32_t> peek() const;
  std::optional<char32_t> advance();
  bool followed_by(char c);
  void skip_white_space();
  std::string_view read_ident(std::size_t begin);
  tl::expected<double, LexError> read_number(std::size_t begin);
  std::string read_comment();
  tl::expected<Token, LexError> read_string(std::uint32_t start_line, std::uint32_t start_column);
  LexError error_here(std::string message) const;

  std::string_view source_;
  std::size_t pos_ = 0;  // byte offset of the next unread character
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
};

// Free-function form of Lexer::tokenize_spanned.
inline tl::expected<std::vector<Spanned>, LexError> tokenize_spanned(std::string_view source) {
  return Lexer::tokenize_spanned(source);
}

}  // namespace lirn
