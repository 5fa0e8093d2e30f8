/*
 * Turns Cedar policy text into tokens, each carrying the line and column where it starts and the
 * bytes it covers. A Lexer holds references into a LexerState, so every step writes the new
 * position, line and column straight back into that state. tokenize runs one state to Eof and
 * returns all the tokens, while the free next_token builds a fresh Lexer over the caller's state
 * for each call, which lets a caller pull tokens one at a time. step skips white space and
 * comments, then the member next_token picks a scanner from the first byte: punctuation, slot,
 * string, integer or word. run stops at the first error, which carries a line and column.
 */
#include "lirn/cedar/lexer.hpp"

#include <algorithm>
#include <string>

#include <unicode/uchar.h>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn::cedar {
namespace {

// Only ASCII counts. A non-ASCII letter never starts a name and reaches the unexpected-character
// error.
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A linear search over 17 words. Any word not listed, including case variants such as `Permit`,
// becomes an identifier.
TokenKind keyword_or_ident(std::string_view word) {
  struct Keyword {
    std::string_view text;
    TokenKind kind;
  };
  static constexpr Keyword kKeywords[] = {
      {"permit", TokenKind::Permit},       {"forbid", TokenKind::Forbid},
      {"when", TokenKind::When},           {"unless", TokenKind::Unless},
      {"if", TokenKind::If},               {"then", TokenKind::Then},
      {"else", TokenKind::Else},           {"in", TokenKind::In},
      {"like", TokenKind::Like},           {"has", TokenKind::Has},
      {"is", TokenKind::Is},               {"true", TokenKind::True},
      {"false", TokenKind::False},         {"principal", TokenKind::Principal},
      {"action", TokenKind::Action},       {"resource", TokenKind::Resource},
      {"context", TokenKind::Context},
  };
  for (const auto& keyword : kKeywords) {
    if (keyword.text == word) return keyword.kind;
  }
  return TokenKind::Ident;
}

// Scans one text. Works on bytes; the column counts characters, so a
// multi-byte UTF-8 sequence advances it by one.
// The scan's place lives in a LexerState, so a scan can stop after any
// token and go on later.
class Lexer {
 public:
  // The members are references to the state's fields, so the state must outlive the Lexer and the
  // caller sees every advance.
  explicit Lexer(LexerState& state) : text_(state.text), pos_(state.pos), line_(state.line), column_(state.column) {}

  // The next token after white space and comments, with the bytes it covers.
  tl::expected<Spanned, CedarParseError> step() {
    if (auto skipped = skip_trivia(); !skipped) return tl::make_unexpected(skipped.error());
    // At the end the Eof token has an empty span at the final position, and calling step again
    // yields Eof again.
    if (pos_ >= text_.size()) return Spanned{Token{TokenKind::Eof, {}, 0, false}, line_, column_, pos_, pos_};
    const std::size_t begin = pos_;
    auto token = next_token();
    if (!token) return tl::make_unexpected(token.error());
    token->begin = begin;
    token->end = pos_;
    return token;
  }

  tl::expected<std::vector<Spanned>, CedarParseError> run() {
    std::vector<Spanned> tokens;
    // Only a capacity hint, of about one token per four bytes.
    tokens.reserve(text_.size() / 4 + 1);
    for (;;) {
      auto token = step();
      if (!token) return tl::make_unexpected(token.error());
      // The Eof token is kept as the last element, so a successful result is never empty.
      const bool end = token->token.kind == TokenKind::Eof;
      tokens.push_back(std::move(*token));
      if (end) return tokens;
    }
  }

 private:
  CedarParseError error_at(std::string message, std::uint64_t line, std::uint64_t column) const {
    return CedarParseError{std::move(message), line, column};
  }

  // Moves past one character (one UTF-8 sequence), keeping line and column.
  void advance_char() {
    // A line feed adds a line and resets the column to 1, and a carriage return counts as an
    // ordinary column. Any other character adds one column whatever its byte width: a two-byte
    // UTF-8 letter moves pos_ by 2 and column_ by 1.
    const char c = text_[pos_];
    if (c == '\n') {
      ++line_;
      column_ = 1;
      ++pos_;
      return;
    }
    ++column_;
    if (static_cast<unsigned char>(c) < 0x80) {
      ++pos_;
      return;
    }
    pos_ += decode_utf8(text_, pos_).width;
  }

  // Looks at the byte offset places ahead, with a bounds check, and gives false past the end.
  bool at(std::size_t offset, char c) const {
    return pos_ + offset < text_.size() && text_[pos_ + offset] == c;
  }

  // Whitespace (every White_Space character) and both comment forms.
  tl::expected<void, CedarParseError> skip_trivia() {
    while (pos_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
        advance_char();
      } else if (c == '/' && at(1, '/')) {
        while (pos_ < text_.size() && text_[pos_] != '\n') advance_char();
      } else if (c == '/' && at(1, '*')) {
        const std::size_t close = text_.find("*/", pos_ + 2);
        if (close == std::string_view::npos) {
          // An unterminated comment swallows the rest of the file; say so
          // rather than lexing its tail as code.
          while (pos_ < text_.size()) advance_char();
          return tl::make_unexpected(error_at("Unterminated comment", line_, column_));
        }
        while (pos_ < close + 2) advance_char();
      } else if (c >= 0x80) {
        // A non-ASCII character is skipped only when ICU's u_isUWhiteSpace accepts it, as it does
        // U+00A0. Any other character ends the trivia and goes on to token scanning.
        const char32_t decoded = decode_utf8(text_, pos_).value;
        if (!u_isUWhiteSpace(static_cast<UChar32>(decoded))) break;
        advance_char();
      } else {
        break;
      }
    }
    return {};
  }

  // Builds a token without text. step fills in the span's begin and end afterwards.
  Spanned make(TokenKind kind, std::uint64_t line, std::uint64_t column) const {
    return Spanned{Token{kind, {}, 0, false}, line, column};
  }

  tl::expected<Spanned, CedarParseError> next_token() {
    const std::uint64_t line = line_;
    const std::uint64_t column = column_;
    const char c = text_[pos_];
    // single consumes one character. pair consumes two bytes when the second matches, so `<=`
    // gives Lte and moves the column by 2; otherwise it falls back to single.
    auto single = [&](TokenKind kind) {
      advance_char();
      return make(kind, line, column);
    };
    auto pair = [&](char second, TokenKind both, TokenKind one) {
      if (at(1, second)) {
        pos_ += 2;
        column_ += 2;
        return make(both, line, column);
      }
      return single(one);
    };
    switch (c) {
      case '(': return single(TokenKind::LParen);
      case ')': return single(TokenKind::RParen);
      case '[': return single(TokenKind::LBracket);
      case ']': return single(TokenKind::RBracket);
      case '{': return single(TokenKind::LBrace);
      case '}': return single(TokenKind::RBrace);
      case ',': return single(TokenKind::Comma);
      case ';': return single(TokenKind::Semi);
      case '.': return single(TokenKind::Dot);
      case '@': return single(TokenKind::At);
      case '+': return single(TokenKind::Plus);
      case '-': return single(TokenKind::Minus);
      case '*': return single(TokenKind::Star);
      case ':': return pair(':', TokenKind::ColonColon, TokenKind::Colon);
      case '<': return pair('=', TokenKind::Lte, TokenKind::Lt);
      case '>': return pair('=', TokenKind::Gte, TokenKind::Gt);
      case '!': return pair('=', TokenKind::Neq, TokenKind::Not);
      // A lone `=`, `&` or `|` falls through to the unexpected-character error, because only the
      // doubled forms are tokens. Passing the same kind twice to pair is harmless, since at(1) has
      // already matched.
      case '=':
        if (at(1, '=')) return pair('=', TokenKind::Eq, TokenKind::Eq);
        break;
      case '&':
        if (at(1, '&')) return pair('&', TokenKind::And, TokenKind::And);
        break;
      case '|':
        if (at(1, '|')) return pair('|', TokenKind::Or, TokenKind::Or);
        break;
      case '?': return slot(line, column);
      case '"': return string_literal(line, column);
      default:
        if (is_digit(c)) return integer(line, column);
        if (is_ident_start(c)) return word(line, column);
        break;
    }
    // The error shows the whole character at the cursor, decoded from UTF-8, not just its first
    // byte.
    std::string shown;
    append_utf8(shown, decode_utf8(text_, pos_).value);
    return tl::make_unexpected(error_at("Unexpected character: '" + shown + "'", line, column));
  }

  std::string_view ident_run(std::size_t start) const {
    std::size_t end = start;
    while (end < text_.size() && is_ident_char(text_[end])) ++end;
    return text_.substr(start, end - start);
  }

  // Reads the identifier run after `?`. Only `?principal` and `?resource` are accepted; any other
  // name, or none, is an error.
  tl::expected<Spanned, CedarParseError> slot(std::uint64_t line, std::uint64_t column) {
    const std::string_view name = ident_run(pos_ + 1);
    pos_ += 1 + name.size();
    column_ += 1 + name.size();
    if (name == "principal") return make(TokenKind::SlotPrincipal, line, column);
    if (name == "resource") return make(TokenKind::SlotResource, line, column);
    return tl::make_unexpected(
        error_at("Unknown template slot: ?" + std::string(name), line_, column_));
  }

  // Before each step the code checks that value * 10 + digit stays within 2^63-1. Once it would
  // not, accumulation stops but the digits keep being consumed, so the error shows the whole run.
  // For 9223372036854775808, at the last digit value is 922337203685477580, which is above (kMax -
  // 8) / 10 = 922337203685477579, so it overflows; ...807 passes. No sign is read here; a minus is
  // its own token.
  tl::expected<Spanned, CedarParseError> integer(std::uint64_t line, std::uint64_t column) {
    std::size_t end = pos_;
    std::uint64_t value = 0;
    bool overflow = false;
    constexpr std::uint64_t kMax = 9223372036854775807ULL;
    while (end < text_.size() && is_digit(text_[end])) {
      const auto digit = static_cast<std::uint64_t>(text_[end] - '0');
      if (value > (kMax - digit) / 10) overflow = true;
      if (!overflow) value = value * 10 + digit;
      ++end;
    }
    const std::string_view digits = text_.substr(pos_, end - pos_);
    column_ += digits.size();
    pos_ = end;
    if (overflow) {
      return tl::make_unexpected(error_at("Invalid integer: " + std::string(digits), line_, column_));
    }
    return Spanned{Token{TokenKind::Int, {}, static_cast<std::int64_t>(value), false}, line, column};
  }

  // Words are runs of ASCII letters, digits and underscores. Keyword tokens carry no text, and
  // only identifiers keep their spelling.
  Spanned word(std::uint64_t line, std::uint64_t column) {
    const std::string_view text = ident_run(pos_);
    pos_ += text.size();
    column_ += text.size();
    const TokenKind kind = keyword_or_ident(text);
    if (kind != TokenKind::Ident) return make(kind, line, column);
    return Spanned{Token{TokenKind::Ident, std::string(text), 0, false}, line, column};
  }

  // value holds the decoded text. escaped_star records whether any `\*` occurred anywhere in the
  // literal, so the parser can refuse it outside `like`.
  tl::expected<Spanned, CedarParseError> string_literal(std::uint64_t line, std::uint64_t column) {
    advance_char();  // opening quote
    std::string value;
    bool escaped_star = false;
    for (;;) {
      // Copy the plain run up to the next quote, backslash or line feed.
      std::size_t end = pos_;
      while (end < text_.size()) {
        const char c = text_[end];
        // Bytes from 0x80 on also stop the run, so append_current_char decodes them and the column
        // moves once per character. A line feed is copied the same way and adds a line, so a
        // string may span lines.
        if (c == '"' || c == '\\' || c == '\n' || static_cast<unsigned char>(c) >= 0x80) break;
        ++end;
      }
      value.append(text_.substr(pos_, end - pos_));
      column_ += end - pos_;
      pos_ = end;
      // The run reached the end of the text with no closing quote.
      if (pos_ >= text_.size()) {
        return tl::make_unexpected(error_at("Unterminated string", line_, column_));
      }
      const char c = text_[pos_];
      if (c == '"') {
        advance_char();
        return Spanned{Token{TokenKind::Str, std::move(value), 0, escaped_star}, line, column};
      }
      if (c == '\\') {
        advance_char();
        if (pos_ >= text_.size()) {
          return tl::make_unexpected(error_at("Unterminated string", line_, column_));
        }
        if (auto escaped = escape(value, escaped_star); !escaped) return tl::make_unexpected(escaped.error());
        continue;
      }
      append_current_char(value);
    }
  }

  // Reads the escape after a backslash (the cursor is on the character after
  // it) and appends what it stands for. Cedar's escapes: \n \r \t \\ \0 \'
  // \", \xHH up to 7F, \u{H..HHHHHH} naming a Unicode scalar value, and \*
  // (a literal star, only meaningful in a `like` pattern; the parser refuses
  // it elsewhere). Anything else is an error, not a guess.
  tl::expected<void, CedarParseError> escape(std::string& value, bool& escaped_star) {
    const std::uint64_t line = line_;
    // The column of the backslash: the cursor is one character past it.
    const std::uint64_t column = column_ - 1;
    auto invalid = [&](std::size_t length) {
      // Shows the backslash and up to length bytes after it, clipped at the end of the text. A bad
      // `\q` shows "\q", and a bad `\x4g` shows "\x4g".
      const std::string_view shown = text_.substr(pos_ - 1, std::min(length + 1, text_.size() - pos_ + 1));
      return tl::make_unexpected(error_at("Invalid escape: " + std::string(shown), line, column));
    };
    const char c = text_[pos_];
    char simple = 0;
    switch (c) {
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      case '\\': simple = '\\'; break;
      case '0': simple = '\0'; break;
      case '\'': simple = '\''; break;
      case '"': simple = '"'; break;
      case '*': simple = '*'; escaped_star = true; break;
      // The hex and unicode escapes move the cursor themselves. Each simple escape appends one
      // byte below and then advances.
      case 'x': return hex_escape(value, invalid);
      case 'u': return unicode_escape(value, invalid);
      default: return invalid(1);
    }
    // `\0` puts a NUL byte into the value, and std::string keeps it.
    value += simple;
    advance_char();
    return {};
  }

  static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  tl::expected<void, CedarParseError> hex_escape(std::string& value, const auto& invalid) {
    // A digit that would lie past the end of the text reads as -1, which makes the escape invalid.
    const int high = pos_ + 1 < text_.size() ? hex_digit(text_[pos_ + 1]) : -1;
    const int low = pos_ + 2 < text_.size() ? hex_digit(text_[pos_ + 2]) : -1;
    // Two digits, and only ASCII: a byte above 7F would not be UTF-8.
    if (high < 0 || low < 0 || high > 7) return invalid(3);
    // `\x41` gives 4 * 16 + 1 = 65, the byte 'A'. Keeping the high digit at 7 or less keeps the
    // result at or below 0x7F.
    value += static_cast<char>(high * 16 + low);
    pos_ += 3;
    column_ += 3;
    return {};
  }

  tl::expected<void, CedarParseError> unicode_escape(std::string& value, const auto& invalid) {
    if (!at(1, '{')) return invalid(1);
    std::size_t end = pos_ + 2;
    std::uint32_t code = 0;
    // Reads at most seven digits. A seventh digit fails the digits > 6 test, and code never needs
    // more than 28 bits.
    while (end < text_.size() && end - (pos_ + 2) < 7 && hex_digit(text_[end]) >= 0) {
      code = code * 16 + static_cast<std::uint32_t>(hex_digit(text_[end]));
      ++end;
    }
    const std::size_t digits = end - (pos_ + 2);
    const bool closed = end < text_.size() && text_[end] == '}';
    const bool scalar = code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!closed || digits == 0 || digits > 6 || !scalar) return invalid(end - pos_ + 1);
    append_utf8(value, static_cast<char32_t>(code));
    // Moves from the `u` through the closing brace: for `u{41}` that is 5 bytes and 5 columns.
    column_ += end + 1 - pos_;
    pos_ = end + 1;
    return {};
  }

  // Appends the character at the cursor (invalid UTF-8 as U+FFFD) and moves on.
  void append_current_char(std::string& out) {
    append_utf8(out, decode_utf8(text_, pos_).value);
    advance_char();
  }

  std::string_view text_;
  std::size_t& pos_;
  std::uint64_t& line_;
  std::uint64_t& column_;
};

}  // namespace

// Returns every token up to and including Eof, or the first error.
tl::expected<std::vector<Spanned>, CedarParseError> tokenize(std::string_view text) {
  LexerState state{text};
  return Lexer(state).run();
}

// Reads one token per call. A fresh Lexer costs little, because it only holds references into
// state.
tl::expected<Spanned, CedarParseError> next_token(LexerState& state) { return Lexer(state).step(); }

}  // namespace lirn::cedar
