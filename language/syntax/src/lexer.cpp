#include "lirn/syntax/lexer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "lirn/syntax/keywords.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

static_assert(static_cast<std::size_t>(TokenKind::Eof) + 1 == kTokenKindCount);

constexpr std::size_t index_of(TokenKind kind) { return static_cast<std::size_t>(kind); }

struct KindText {
  std::string_view name;  // the enumerator's name
  std::string_view text;  // display text when the kind has no payload; empty otherwise
};

// The kinds that are not keywords; the keywords come from their table.
constexpr std::pair<TokenKind, KindText> kOtherKinds[] = {
    {TokenKind::Ident, {"Ident", ""}},
    {TokenKind::String, {"String", ""}},
    {TokenKind::Number, {"Number", ""}},
    {TokenKind::EqEq, {"EqEq", "=="}},
    {TokenKind::NotEq, {"NotEq", "!="}},
    {TokenKind::Lt, {"Lt", "<"}},
    {TokenKind::Gt, {"Gt", ">"}},
    {TokenKind::LtEq, {"LtEq", "<="}},
    {TokenKind::GtEq, {"GtEq", ">="}},
    {TokenKind::Dot, {"Dot", "."}},
    {TokenKind::Comma, {"Comma", ","}},
    {TokenKind::Colon, {"Colon", ":"}},
    {TokenKind::Semicolon, {"Semicolon", ";"}},
    {TokenKind::Pipe, {"Pipe", "|"}},
    {TokenKind::Question, {"Question", "?"}},
    {TokenKind::LParen, {"LParen", "("}},
    {TokenKind::RParen, {"RParen", ")"}},
    {TokenKind::LBrace, {"LBrace", "{"}},
    {TokenKind::RBrace, {"RBrace", "}"}},
    {TokenKind::LBracket, {"LBracket", "["}},
    {TokenKind::RBracket, {"RBracket", "]"}},
    {TokenKind::Underscore, {"Underscore", "_"}},
    {TokenKind::Comment, {"Comment", ""}},
    {TokenKind::Eof, {"Eof", "EOF"}},
};

constexpr std::array<KindText, kTokenKindCount> kKindTexts = [] {
  std::array<KindText, kTokenKindCount> texts{};
  for (const Keyword& k : kKeywords) texts[index_of(k.kind)] = {k.kind_name, k.word};
  for (const auto& [kind, text] : kOtherKinds) texts[index_of(kind)] = text;
  return texts;
}();

static_assert(std::size(kKeywords) + std::size(kOtherKinds) == kTokenKindCount,
              "every token kind is a keyword or listed once among the other kinds");
static_assert(std::all_of(kKindTexts.begin(), kKindTexts.end(),
                          [](const KindText& t) { return !t.name.empty(); }),
              "every token kind has a name");

// Indices into kKeywords of the keywords starting with each letter a-z.
struct KeywordGroup {
  std::array<std::uint8_t, 8> index{};
  std::size_t count = 0;
};

constexpr std::array<KeywordGroup, 26> kKeywordsByLetter = [] {
  std::array<KeywordGroup, 26> groups{};
  for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
    auto& group = groups[static_cast<std::size_t>(kKeywords[i].word[0] - 'a')];
    group.index[group.count++] = static_cast<std::uint8_t>(i);
  }
  return groups;
}();

// keyword_or_ident relies on these bounds.
static_assert(std::all_of(std::begin(kKeywords), std::end(kKeywords), [](const Keyword& k) {
  return k.word.size() >= 2 && k.word.size() <= 8 &&
         std::all_of(k.word.begin(), k.word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}));

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

constexpr char32_t kReplacementChar = 0xFFFD;

// ASCII characters that continue an identifier: letters, digits and `_`.
constexpr std::array<bool, 128> kAsciiIdentChar = [] {
  std::array<bool, 128> table{};
  for (int c = 0; c < 128; ++c) {
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  return table;
}();

bool is_ident_start(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_alphabetic(c);
}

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
    if (t[i] == '+' || t[i] == '-') negative = t[i++] == '-';
    constexpr std::int64_t kCap = std::int64_t{1} << 40;  // far past any double exponent
    for (; i < t.size(); ++i) exponent = std::min(kCap, exponent * 10 + (t[i] - '0'));
  }
  return position + (negative ? -exponent : exponent) > 0;
}

}  // namespace

std::string_view token_kind_name(TokenKind kind) { return kKindTexts[index_of(kind)].name; }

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

std::string format_number(double value) {
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (std::isnan(value)) return "NaN";  // the lexer never produces one
  // The longest fixed form of a double (the smallest subnormal) is about
  // 330 characters.
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  return std::string(buf.data(), res.ptr);
}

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
      return std::string(kKindTexts[index_of(token.kind)].text);
  }
}

Token keyword_or_ident(std::string_view word) {
  // Every keyword is 2 to 8 lowercase ASCII letters; only the keywords with
  // the word's first letter are compared.
  if (word.size() >= 2 && word.size() <= 8 && word[0] >= 'a' && word[0] <= 'z') {
    const auto& group = kKeywordsByLetter[static_cast<std::size_t>(word[0] - 'a')];
    for (std::size_t i = 0; i < group.count; ++i) {
      const Keyword& k = kKeywords[group.index[i]];
      if (k.word == word) return Token(k.kind);
    }
  }
  return Token::ident(std::string(word));
}

Lexer::Lexer(std::string_view source) : source_(source) {}

std::optional<char32_t> Lexer::peek() const {
  if (pos_ >= source_.size()) return std::nullopt;
  const auto b = static_cast<unsigned char>(source_[pos_]);
  if (b < 0x80) return b;
  return decode_utf8(source_, pos_).value;
}

std::optional<char32_t> Lexer::advance() {
  if (pos_ >= source_.size()) return std::nullopt;
  const auto b = static_cast<unsigned char>(source_[pos_]);
  char32_t c = b;
  if (b < 0x80) {
    ++pos_;
  } else {
    const auto d = decode_utf8(source_, pos_);
    c = d.value;
    pos_ += d.width;
  }
  if (c == U'\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  return c;
}

bool Lexer::followed_by(char c) {
  if (pos_ < source_.size() && source_[pos_] == c) {
    ++pos_;
    ++column_;
    return true;
  }
  return false;
}

LexError Lexer::error_here(std::string message) const { return LexError{std::move(message), line_, column_}; }

void Lexer::skip_white_space() {
  while (pos_ < source_.size()) {
    const auto b = static_cast<unsigned char>(source_[pos_]);
    if (b == '\n') {
      ++pos_;
      ++line_;
      column_ = 1;
    } else if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
      ++pos_;
      ++column_;
    } else if (b < 0x80) {
      return;
    } else {
      const auto d = decode_utf8(source_, pos_);
      if (!is_white_space(d.value)) return;
      pos_ += d.width;
      ++column_;
    }
  }
}

// The identifier whose first character starts at byte `begin` and has been
// consumed. Identifier characters are never malformed UTF-8 (U+FFFD is not
// alphanumeric), so the text is the source slice itself.
std::string_view Lexer::read_ident(std::size_t begin) {
  while (pos_ < source_.size()) {
    const auto b = static_cast<unsigned char>(source_[pos_]);
    if (b < 0x80) {
      if (!kAsciiIdentChar[b]) break;
      ++pos_;
    } else {
      const auto d = decode_utf8(source_, pos_);
      if (!is_alphanumeric(d.value)) break;
      pos_ += d.width;
    }
    ++column_;
  }
  return source_.substr(begin, pos_ - begin);
}

// The number whose first digit starts at byte `begin` and has been consumed.
tl::expected<double, LexError> Lexer::read_number(std::size_t begin) {
  const std::uint32_t start_line = line_;
  while (pos_ < source_.size()) {
    const char ch = source_[pos_];
    const char last = source_[pos_ - 1];
    const bool after_exponent_mark = last == 'e' || last == 'E';
    const bool takes = (ch >= '0' && ch <= '9') || ch == '.' || ch == 'e' || ch == 'E' ||
                       ((ch == '+' || ch == '-') && after_exponent_mark);
    if (!takes) break;
    ++pos_;
    ++column_;  // number characters are ASCII and never line feeds
  }
  const std::string_view text = source_.substr(begin, pos_ - begin);
  auto invalid = [&] {
    return tl::unexpected(LexError{"Invalid number: " + std::string(text), start_line, column_});
  };
  if (!is_valid_number_text(text)) return invalid();
  double value = 0.0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    return overflows(text) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (res.ec != std::errc{} || res.ptr != text.data() + text.size()) return invalid();
  return value;
}

// A NUL byte ends a comment too: the editor's grammar reads it as the end of
// the text, so what follows must be refused here as well, not hidden.
std::string Lexer::read_comment() {
  const std::size_t begin = pos_;
  while (pos_ < source_.size() && source_[pos_] != '\n' && source_[pos_] != '\0') advance();
  return std::string(trim_white_space(source_.substr(begin, pos_ - begin)));
}

// Runs of plain characters are copied in one piece; escapes and malformed
// bytes (which decode as U+FFFD) are appended one at a time.
tl::expected<Token, LexError> Lexer::read_string(std::uint32_t start_line, std::uint32_t start_column) {
  std::string value;
  std::size_t run = pos_;  // start of the plain run not yet copied
  auto flush = [&] { value.append(source_.data() + run, pos_ - run); };
  while (true) {
    // A NUL byte ends the text for the editor's grammar, so it ends a
    // string unterminated here too.
    if (pos_ >= source_.size() || source_[pos_] == '\0') {
      return tl::unexpected(LexError{"Unterminated string", start_line, start_column + 1});
    }
    const auto b = static_cast<unsigned char>(source_[pos_]);
    if (b == '"') {
      flush();
      ++pos_;
      ++column_;
      return Token::string(std::move(value));
    }
    if (b == '\\') {
      flush();
      ++pos_;
      ++column_;
      if (pos_ < source_.size() && source_[pos_] == '\0') {
        return tl::unexpected(LexError{"Unterminated string", start_line, start_column + 1});
      }
      auto escaped = advance();
      if (!escaped) return tl::unexpected(error_here("Unterminated string escape"));
      switch (*escaped) {
        case U'n': value += '\n'; break;
        case U'r': value += '\r'; break;
        case U't': value += '\t'; break;
        default:  // `\"`, `\\`, backslash-newline and any other character stand for themselves
          append_utf8(value, *escaped);
          break;
      }
      run = pos_;
      continue;
    }
    if (b == '\n') {
      ++pos_;
      ++line_;
      column_ = 1;
      continue;
    }
    ++column_;
    if (b < 0x80) {
      ++pos_;
      continue;
    }
    const auto d = decode_utf8(source_, pos_);
    if (d.value == kReplacementChar && d.width == 1) {  // malformed byte (U+FFFD itself takes 3)
      flush();
      append_utf8(value, kReplacementChar);
      ++pos_;
      run = pos_;
    } else {
      pos_ += d.width;
    }
  }
}

tl::expected<Spanned, LexError> Lexer::next_spanned() {
  skip_white_space();
  const std::uint32_t line = line_;
  const std::uint32_t column = column_;
  auto make = [&](Token token) -> tl::expected<Spanned, LexError> { return Spanned{std::move(token), line, column}; };
  auto fail = [](LexError e) -> tl::expected<Spanned, LexError> { return tl::unexpected(std::move(e)); };
  auto single = [&](TokenKind kind) {
    ++pos_;
    ++column_;
    return make(Token(kind));
  };

  if (pos_ >= source_.size()) return make(Token(TokenKind::Eof));
  const std::size_t begin = pos_;
  const auto b = static_cast<unsigned char>(source_[pos_]);
  switch (b) {
    case '(': return single(TokenKind::LParen);
    case ')': return single(TokenKind::RParen);
    case ',': return single(TokenKind::Comma);
    case '.': return single(TokenKind::Dot);
    case ':': return single(TokenKind::Colon);
    case ';': return single(TokenKind::Semicolon);
    case '[': return single(TokenKind::LBracket);
    case ']': return single(TokenKind::RBracket);
    case '{': return single(TokenKind::LBrace);
    case '}': return single(TokenKind::RBrace);
    case '?': return single(TokenKind::Question);
    case '|': return single(TokenKind::Pipe);
    default: break;
  }
  // Consume the first character, whatever it turns out to be (never a line
  // feed: white space is behind us).
  ++column_;
  pos_ += b < 0x80 ? 1 : decode_utf8(source_, pos_).width;
  switch (b) {
    case '!':
      if (followed_by('=')) return make(Token(TokenKind::NotEq));
      return fail(error_here("Expected '!=' for not-equal"));
    case '=':
      if (followed_by('=')) return make(Token(TokenKind::EqEq));
      return fail(error_here("Expected '==' for equality"));
    case '<':
      return make(Token(followed_by('=') ? TokenKind::LtEq : TokenKind::Lt));
    case '>':
      return make(Token(followed_by('=') ? TokenKind::GtEq : TokenKind::Gt));
    case '"': {
      auto s = read_string(line, column);
      if (!s) return fail(std::move(s.error()));
      return make(std::move(*s));
    }
    case '-': {
      if (pos_ >= source_.size() || !is_ascii_digit(static_cast<unsigned char>(source_[pos_]))) {
        return fail(error_here("Unexpected character: '-'"));
      }
      const std::size_t digits = pos_;
      ++pos_;
      ++column_;
      auto v = read_number(digits);
      if (!v) return fail(std::move(v.error()));
      return make(Token::num(-*v));
    }
    case '/':
      if (followed_by('/')) return make(Token::comment(read_comment()));
      return fail(error_here("Unexpected character: '/'"));
    case '_': {
      auto n = peek();
      if (n && is_alphanumeric(*n)) return make(keyword_or_ident(read_ident(begin)));
      return make(Token(TokenKind::Underscore));
    }
    default:
      break;
  }
  if (is_ascii_digit(b)) {
    auto v = read_number(begin);
    if (!v) return fail(std::move(v.error()));
    return make(Token::num(*v));
  }
  const char32_t c = b < 0x80 ? char32_t{b} : decode_utf8(source_, begin).value;
  if (is_ident_start(c)) return make(keyword_or_ident(read_ident(begin)));
  std::string shown;
  append_utf8(shown, c);
  return fail(error_here("Unexpected character: '" + shown + "'"));
}

tl::expected<std::vector<Spanned>, LexError> Lexer::tokenize_spanned(std::string_view source) {
  Lexer lexer(source);
  std::vector<Spanned> tokens;
  tokens.reserve(source.size() / 4 + 1);  // typical text has fewer tokens than that: one allocation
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
