/*
 * Turns policy source text into tokens carrying line and column positions. A Lexer decodes one
 * character at a time into a one-character lookahead slot through peek, and advance consumes that
 * character while updating line and column. next_spanned skips white space, records the start
 * position, then dispatches on the first character to the readers for strings, numbers, comments
 * and identifiers, or to fixed punctuation tokens. tokenize_spanned drives next_spanned until Eof,
 * drops comment tokens and stops at the first error. Tokens compare and print by kind, using their
 * text or number payload only for the kinds that carry one.
 */
#include "lirn/lexer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

// Debug name of each TokenKind, indexed by the kind's numeric value, so the order must follow the
// enum declaration exactly, as must kFixedText below.
constexpr std::array<std::string_view, kTokenKindCount> kKindNames = {
    "Allow",    "Deny",     "If",       "And",       "Or",       "Not",       "In",
    "Forall",   "Exists",   "Has",      "Like",      "Use",      "Schema",    "Mod",
    "Actor",    "Resource", "Action",   "Assert",    "Abstract", "Import",    "On",
    "Test",     "Expect",   "Is",       "Ident",     "String",   "Number",    "True",
    "False",    "Null",     "EqEq",     "NotEq",     "Lt",       "Gt",        "LtEq",
    "GtEq",     "Dot",      "Comma",    "Colon",     "Semicolon", "Pipe",     "Question",
    "LParen",   "RParen",   "LBrace",   "RBrace",    "LBracket", "RBracket",  "Underscore",
    "Comment",  "Eof",
};

// Display text of every kind without a payload; payload kinds are empty here.
constexpr std::array<std::string_view, kTokenKindCount> kFixedText = {
    "allow", "deny",   "if",     "and",    "or",       "not",    "in",     "forall", "exists",
    "has",   "like",   "use",    "schema", "mod",      "actor",  "resource", "action", "assert",
    "abstract", "import", "on",  "test",   "expect",   "is",     "",       "",       "",
    "true",  "false",  "null",   "==",     "!=",       "<",      ">",      "<=",     ">=",
    ".",     ",",      ":",      ";",      "|",        "?",      "(",      ")",      "{",
    "}",     "[",      "]",      "_",      "",         "EOF",
};

// Both tables are indexed by the enum value, so Eof must be the last kind and kTokenKindCount must
// count every kind.
static_assert(static_cast<std::size_t>(TokenKind::Eof) + 1 == kTokenKindCount);

constexpr std::size_t index_of(TokenKind kind) { return static_cast<std::size_t>(kind); }

struct Keyword {
  std::string_view word;
  TokenKind kind;
};

// Words that lex as fixed tokens instead of Ident, including the literals true, false and null.
// keyword_or_ident searches this array linearly for an exact match, so matching is case-sensitive:
// `Allow` stays an Ident.
constexpr std::array<Keyword, 27> kKeywords = {{
    {"allow", TokenKind::Allow},     {"deny", TokenKind::Deny},       {"if", TokenKind::If},
    {"and", TokenKind::And},         {"or", TokenKind::Or},           {"not", TokenKind::Not},
    {"in", TokenKind::In},           {"forall", TokenKind::Forall},   {"exists", TokenKind::Exists},
    {"has", TokenKind::Has},         {"like", TokenKind::Like},       {"use", TokenKind::Use},
    {"schema", TokenKind::Schema},   {"mod", TokenKind::Mod},         {"actor", TokenKind::Actor},
    {"resource", TokenKind::Resource}, {"action", TokenKind::Action}, {"assert", TokenKind::Assert},
    {"abstract", TokenKind::Abstract}, {"import", TokenKind::Import}, {"on", TokenKind::On},
    {"test", TokenKind::Test},       {"expect", TokenKind::Expect},   {"is", TokenKind::Is},
    {"true", TokenKind::True},       {"false", TokenKind::False},     {"null", TokenKind::Null},
}};

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Underscore is absent here: next_spanned handles a leading `_` itself, and digits are caught
// earlier by the number branch.
bool is_ident_start(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_alphabetic(c);
}

// Strips Unicode white space from both ends by decoding. `end` tracks the byte just past the last
// non-space character, so trailing spaces of any width are dropped. For all-space text begin
// reaches the size, end equals begin, and the result is empty.
std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    auto d = decode_utf8(text, begin);
    if (!is_white_space(d.value)) break;
    begin += d.width;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    auto d = decode_utf8(text, i);
    i += d.width;
    if (!is_white_space(d.value)) end = i;
  }
  return text.substr(begin, end - begin);
}

// digits ['.' digits*] [('e'|'E') ['+'|'-'] digits+], where the text starts
// with a digit (the lexer only starts numbers at a digit).
bool is_valid_number_text(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - start;
  };
  // For example, `1.` passes because fraction digits are optional, while `1e` and `1e+` fail
  // because the exponent needs digits. `1.2.3` fails because i stops at the second dot, short of
  // the end.
  if (digits() == 0) return false;
  if (i < t.size() && t[i] == '.') {
    ++i;
    digits();
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}

// For a valid number text whose value is out of the double range: does it
// overflow (true) or underflow (false)? Compares the decimal exponent of the
// first significant digit with zero.
bool overflows(std::string_view t) {
  // For `123.4e306` there are three integer digits, so position is 2, and 2 + 306 > 0 means
  // overflow. For `0.00012e-320` the integer `0` is not significant, three leading fraction zeros
  // give position -4, and -4 - 320 < 0 means underflow.
  std::int64_t position = 0;  // decimal exponent of the first significant digit, before `e`
  bool seen_point = false;
  bool found = false;
  std::int64_t int_digits = 0;
  std::int64_t leading_fraction_zeros = 0;
  std::size_t i = 0;
  for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
    if (t[i] == '.') {
      seen_point = true;
      continue;
    }
    if (!seen_point) {
      if (found || t[i] != '0') {
        found = true;
        ++int_digits;
      }
    } else if (!found) {
      if (t[i] == '0') {
        ++leading_fraction_zeros;
      } else {
        found = true;
      }
    }
  }
  position = int_digits > 0 ? int_digits - 1 : -(leading_fraction_zeros + 1);
  std::int64_t exponent = 0;
  bool negative = false;
  if (i < t.size()) {
    ++i;
    // Validated text always has a digit after the exponent mark and its sign, so t[i] is in range
    // here.
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    // The cap keeps exponent * 10 from overflowing int64 on very long exponent strings; only the
    // sign of the final sum matters.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;  // far past any double exponent
    for (; i < t.size(); ++i) exponent = std::min(kCap, exponent * 10 + (t[i] - '0'));
  }
  return position + (negative ? -exponent : exponent) > 0;
}

}  // namespace

// Indexes kKindNames by the enum value, so the kind must be a declared enumerator.
std::string_view token_kind_name(TokenKind kind) { return kKindNames[index_of(kind)]; }

Token Token::ident(std::string text) {
  Token t(TokenKind::Ident);
  t.text = std::move(text);
  return t;
}

Token Token::string(std::string text) {
  Token t(TokenKind::String);
  t.text = std::move(text);
  return t;
}

Token Token::comment(std::string text) {
  Token t(TokenKind::Comment);
  t.text = std::move(text);
  return t;
}

Token Token::num(double value) {
  Token t(TokenKind::Number);
  t.number = value;
  return t;
}

// The payload is compared only for kinds that carry one, so two Ident tokens differ by text, while
// two keyword or punctuation tokens of the same kind are always equal.
bool operator==(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::Ident:
    case TokenKind::String:
    case TokenKind::Comment:
      return a.text == b.text;
    case TokenKind::Number:
      return a.number == b.number;
    default:
      return true;
  }
}

// Uses fixed notation and never exponent form, so 1e300 prints as a 301-digit integer. to_chars
// without a precision gives the shortest digits that read back to the same double.
std::string format_number(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (std::isnan(value)) return "NaN";  // the lexer never produces one
  // The longest fixed form of a double (the smallest subnormal) is about
  // 330 characters.
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  return std::string(buf.data(), res.ptr);
}

// Renders a token as source-like text: strings are wrapped in quotes, comments get a `// ` prefix,
// numbers go through format_number, and every other kind takes its entry in kFixedText.
std::string display_text(const Token& token) {
  switch (token.kind) {
    case TokenKind::Ident:
      return token.text;
    case TokenKind::String:
      return "\"" + token.text + "\"";
    case TokenKind::Number:
      return format_number(token.number);
    case TokenKind::Comment:
      return "// " + token.text;
    default:
      return std::string(kFixedText[index_of(token.kind)]);
  }
}

// Returns a payload-free token for a keyword and an Ident carrying a copy of the word otherwise.
Token keyword_or_ident(std::string_view word) {
  for (const auto& k : kKeywords) {
    if (k.word == word) return Token(k.kind);
  }
  return Token::ident(std::string(word));
}

Lexer::Lexer(std::string_view source) : source_(source) {}

// Byte offset of the next unconsumed character. When the slot holds a peeked character, cursor_
// has already moved past it, so that character's width is subtracted back.
std::size_t Lexer::offset() const { return cursor_ - (slot_ == Slot::Char ? slot_width_ : 0); }

// Decodes at most once per character, because the slot caches the value until advance empties it.
// A zero width from decode_utf8 marks the end of input, and the End state then persists, so later
// peeks keep returning nullopt.
std::optional<char32_t> Lexer::peek() {
  if (slot_ == Slot::Empty) {
    auto d = decode_utf8(source_, cursor_);
    if (d.width == 0) {
      slot_ = Slot::End;
    } else {
      slot_ = Slot::Char;
      slot_char_ = d.value;
      slot_width_ = d.width;
      cursor_ += d.width;
    }
  }
  if (slot_ == Slot::End) return std::nullopt;
  return slot_char_;
}

// Columns count characters, not bytes, and restart at 1 after each newline.
std::optional<char32_t> Lexer::advance() {
  auto c = peek();
  if (!c) return std::nullopt;
  slot_ = Slot::Empty;
  if (*c == U'\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  return c;
}

// Reports the current line_ and column_, which is the position just past the last consumed
// character.
LexError Lexer::error_here(std::string message) const { return LexError{std::move(message), line_, column_}; }

// `first` has already been consumed by the caller. Reading goes on over alphanumerics and `_`, so
// `allow_x` stays a single word that keyword_or_ident turns into an Ident.
std::string Lexer::read_ident(char32_t first) {
  std::string out;
  append_utf8(out, first);
  while (auto c = peek()) {
    if (!is_alphanumeric(*c) && *c != U'_') break;
    append_utf8(out, *c);
    advance();
  }
  return out;
}

// Greedily gathers ASCII digits, dots, e or E, and a sign directly after e or E, then validates
// the whole text. `1.2.3` or `1e` therefore become one Invalid number error rather than several
// tokens. A literal too large for a double becomes infinity and one too small becomes 0.0, as
// overflows decides.
tl::expected<double, LexError> Lexer::read_number(char32_t first) {
  const std::uint32_t start_line = line_;
  std::string text;
  append_utf8(text, first);
  while (auto c = peek()) {
    const char32_t ch = *c;
    const bool after_exponent_mark = !text.empty() && (text.back() == 'e' || text.back() == 'E');
    const bool takes = is_ascii_digit(ch) || ch == U'.' || ch == U'e' || ch == U'E' ||
                       ((ch == U'+' || ch == U'-') && after_exponent_mark);
    if (!takes) break;
    text += static_cast<char>(ch);
    advance();
  }
  // The error carries the line where the number started but the column just after its last
  // character.
  auto invalid = [&] { return tl::unexpected(LexError{"Invalid number: " + text, start_line, column_}); };
  if (!is_valid_number_text(text)) return invalid();
  double value = 0.0;
  // chars_format::general accepts both the fixed and the exponent forms that is_valid_number_text
  // allows.
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    return overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return invalid();
  return value;
}

// Called after `//` is consumed. It reads up to, but not including, the newline, and slices the
// raw source bytes between the two offset() values; `//  hi  ` yields `hi`.
std::string Lexer::read_comment() {
  const std::size_t begin = offset();
  while (auto c = peek()) {
    if (*c == U'\n') break;
    advance();
  }
  return std::string(trim_white_space(source_.substr(begin, offset() - begin)));
}

// Called after the opening quote is consumed. start_column is the quote's own column, so an
// unterminated string is reported one column to its right, at the first content character.
tl::expected<Token, LexError> Lexer::read_string(std::uint32_t start_line, std::uint32_t start_column) {
  std::string value;
  while (true) {
    auto c = advance();
    if (!c) return tl::unexpected(LexError{"Unterminated string", start_line, start_column + 1});
    if (*c == U'"') return Token::string(std::move(value));
    if (*c != U'\\') {
      append_utf8(value, *c);
      continue;
    }
    auto escaped = advance();
    // A backslash at end of input is reported at the position just after it.
    if (!escaped) return tl::unexpected(error_here("Unterminated string escape"));
    switch (*escaped) {
      case U'n':
        value += '\n';
        break;
      case U'r':
        value += '\r';
        break;
      case U't':
        value += '\t';
        break;
      default:  // `\"`, `\\`, backslash-newline and any other character stand for themselves
        append_utf8(value, *escaped);
        break;
    }
  }
}

// The start position is recorded after white space is skipped, so a token's line and column are
// those of its first character. Comments come back as tokens here, and only tokenize_spanned drops
// them.
tl::expected<Spanned, LexError> Lexer::next_spanned() {
  while (auto c = peek()) {
    if (!is_white_space(*c)) break;
    advance();
  }
  const std::uint32_t line = line_;
  const std::uint32_t column = column_;
  auto make = [&](Token token) -> tl::expected<Spanned, LexError> { return Spanned{std::move(token), line, column}; };
  auto fail = [](LexError e) -> tl::expected<Spanned, LexError> { return tl::unexpected(std::move(e)); };
  // Consumes the next character only when it matches, so `<` followed by anything else leaves that
  // character for the next token.
  auto followed_by = [&](char32_t want) {
    auto n = peek();
    if (n && *n == want) {
      advance();
      return true;
    }
    return false;
  };

  auto first = advance();
  // Once the input is exhausted, every further call returns Eof, because the End slot state
  // persists.
  if (!first) return make(Token(TokenKind::Eof));
  const char32_t c = *first;
  switch (c) {
    case U'!':
      if (followed_by(U'=')) return make(Token(TokenKind::NotEq));
      return fail(error_here("Expected '!=' for not-equal"));
    case U'=':
      if (followed_by(U'=')) return make(Token(TokenKind::EqEq));
      return fail(error_here("Expected '==' for equality"));
    case U'<':
      return make(Token(followed_by(U'=') ? TokenKind::LtEq : TokenKind::Lt));
    case U'>':
      return make(Token(followed_by(U'=') ? TokenKind::GtEq : TokenKind::Gt));
    case U'"': {
      auto s = read_string(line, column);
      if (!s) return fail(std::move(s.error()));
      return make(std::move(*s));
    }
    case U'(': return make(Token(TokenKind::LParen));
    case U')': return make(Token(TokenKind::RParen));
    case U',': return make(Token(TokenKind::Comma));
    case U'.': return make(Token(TokenKind::Dot));
    case U':': return make(Token(TokenKind::Colon));
    case U';': return make(Token(TokenKind::Semicolon));
    case U'[': return make(Token(TokenKind::LBracket));
    case U']': return make(Token(TokenKind::RBracket));
    case U'{': return make(Token(TokenKind::LBrace));
    case U'}': return make(Token(TokenKind::RBrace));
    case U'?': return make(Token(TokenKind::Question));
    case U'|': return make(Token(TokenKind::Pipe));
    // A minus is valid only directly before a digit, as the sign of a number: `-3` lexes to Number
    // -3, while `-x` and `- 3` are errors. The negation follows the read, so `-1e999` becomes
    // negative infinity.
    case U'-': {
      auto n = peek();
      if (!n || !is_ascii_digit(*n)) return fail(error_here("Unexpected character: '-'"));
      advance();
      auto v = read_number(*n);
      if (!v) return fail(std::move(v.error()));
      return make(Token::num(-*v));
    }
    case U'/':
      if (followed_by(U'/')) return make(Token::comment(read_comment()));
      return fail(error_here("Unexpected character: '/'"));
    case U'_': {
      auto n = peek();
      // `_` followed by a letter or digit starts an identifier such as `_id`; on its own or before
      // punctuation it is the Underscore token.
      if (n && is_alphanumeric(*n)) return make(keyword_or_ident(read_ident(c)));
      return make(Token(TokenKind::Underscore));
    }
    default:
      break;
  }
  if (is_ascii_digit(c)) {
    auto v = read_number(c);
    if (!v) return fail(std::move(v.error()));
    return make(Token::num(*v));
  }
  // Digits never reach here because the number branch above returns first.
  if (is_ident_start(c)) return make(keyword_or_ident(read_ident(c)));
  std::string shown;
  append_utf8(shown, c);
  return fail(error_here("Unexpected character: '" + shown + "'"));
}

// On success the vector ends with exactly one Eof token and holds no comments. The first lexing
// error discards every token read so far.
tl::expected<std::vector<Spanned>, LexError> Lexer::tokenize_spanned(std::string_view source) {
  Lexer lexer(source);
  std::vector<Spanned> tokens;
  while (true) {
    auto next = lexer.next_spanned();
    if (!next) return tl::unexpected(std::move(next.error()));
    if (next->token.is(TokenKind::Comment)) continue;
    const bool at_end = next->token.is(TokenKind::Eof);
    tokens.push_back(std::move(*next));
    if (at_end) return tokens;
  }
}

}  // namespace lirn
