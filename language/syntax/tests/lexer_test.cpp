/*
 * Lexer tests that work on whole inputs. scan_all pulls tokens one at a time from next_spanned, so
 * comments are kept. Lexer::tokenize_spanned and the free tokenize_spanned return a complete
 * vector and drop comments. Each case compares Spanned values (token plus 1-based line and column)
 * or a LexError (message, line, column) field by field. NumberValues and DisplayTextAndEquality
 * check the parsed double and display_text, which also feed the PrintTo output for failures.
 */
#include "lirn/syntax/lexer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace lirn {

// Declared in namespace lirn so gtest finds it through argument-dependent lookup for Spanned. A
// failing comparison then prints entries such as Ident(a)@1:1 instead of raw bytes.
void PrintTo(const Spanned& s, std::ostream* os) {
  *os << token_kind_name(s.token.kind) << "(" << display_text(s.token) << ")@" << s.line << ":" << s.column;
}

namespace {

using K = TokenKind;

// Builds an expected Spanned from a token and its 1-based position; the token is moved into the
// result.
Spanned at(Token token, std::uint32_t line, std::uint32_t column) { return Spanned{std::move(token), line, column}; }
// Overload for tokens with no payload, such as keywords, punctuation and Eof.
Spanned at(K kind, std::uint32_t line, std::uint32_t column) { return at(Token(kind), line, column); }

// Every token of `source` as next_spanned yields it, comments included, up
// to and including the first Eof.
tl::expected<std::vector<Spanned>, LexError> scan_all(std::string_view source) {
  // The lexer reads `source` in place, so the view must outlive the loop.
  Lexer lexer(source);
  std::vector<Spanned> out;
  while (true) {
    auto next = lexer.next_spanned();
    // The first LexError ends the scan and is returned on its own; tokens already read are
    // discarded.
    if (!next) return tl::unexpected(next.error());
    out.push_back(*next);
    // Stopping at the first Eof is required: next_spanned keeps returning Eof on later calls, so
    // without this check the loop would never end.
    if (next->token.is(K::Eof)) return out;
  }
}

// Positions are 1-based, and Eof sits one column past the last character. The empty source gives
// Eof at 1:1. "a\n  b" puts b at 2:3, after two spaces, and Eof at 2:4.
TEST(Lexer, TokensAndPositions) {
  struct Case {
    std::string_view source;
    std::vector<Spanned> tokens;  // from next_spanned, comments included
  };
  // Columns count characters, not bytes. In "éa 𝐱 b" the two-byte é and four-byte 𝐱 each move the
  // column by one, so b lands at 1:6.
  const Case cases[] = {
      {"", {at(K::Eof, 1, 1)}},
      {"a\n  b", {at(Token::ident("a"), 1, 1), at(Token::ident("b"), 2, 3), at(K::Eof, 2, 4)}},
      {"allow r if principal.role == \"x\";",
       {at(K::Allow, 1, 1), at(Token::ident("r"), 1, 7), at(K::If, 1, 9), at(Token::ident("principal"), 1, 12),
        at(K::Dot, 1, 21), at(Token::ident("role"), 1, 22), at(K::EqEq, 1, 27), at(Token::string("x"), 1, 30),
        at(K::Semicolon, 1, 33), at(K::Eof, 1, 34)}},
      // Operators and punctuation, maximal munch on the two-character ones.
      {"!= == < > <= >= . , : ; | ? ( ) { } [ ] _",
       {at(K::NotEq, 1, 1), at(K::EqEq, 1, 4), at(K::Lt, 1, 7), at(K::Gt, 1, 9), at(K::LtEq, 1, 11),
        at(K::GtEq, 1, 14), at(K::Dot, 1, 17), at(K::Comma, 1, 19), at(K::Colon, 1, 21), at(K::Semicolon, 1, 23),
        at(K::Pipe, 1, 25), at(K::Question, 1, 27), at(K::LParen, 1, 29), at(K::RParen, 1, 31),
        at(K::LBrace, 1, 33), at(K::RBrace, 1, 35), at(K::LBracket, 1, 37), at(K::RBracket, 1, 39),
        at(K::Underscore, 1, 41), at(K::Eof, 1, 42)}},
      {"<<=>", {at(K::Lt, 1, 1), at(K::LtEq, 1, 2), at(K::Gt, 1, 4), at(K::Eof, 1, 5)}},
      // Keywords are exact and case-sensitive; some common words are not keywords.
      {"on like Allow context appliesTo principal Set",
       {at(K::On, 1, 1), at(K::Like, 1, 4), at(Token::ident("Allow"), 1, 9), at(Token::ident("context"), 1, 15),
        at(Token::ident("appliesTo"), 1, 23), at(Token::ident("principal"), 1, 33), at(Token::ident("Set"), 1, 43),
        at(K::Eof, 1, 46)}},
      // Underscore alone, before an identifier, and doubled.
      {"_ _x __x x_1",
       {at(K::Underscore, 1, 1), at(Token::ident("_x"), 1, 3), at(K::Underscore, 1, 6), at(Token::ident("_x"), 1, 7),
        at(Token::ident("x_1"), 1, 10), at(K::Eof, 1, 13)}},
      // Numbers end at the first character that cannot continue them.
      {"5abc 1e5x", {at(Token::num(5), 1, 1), at(Token::ident("abc"), 1, 2), at(Token::num(1e5), 1, 6),
                     at(Token::ident("x"), 1, 9), at(K::Eof, 1, 10)}},
      {"a.0.b", {at(Token::ident("a"), 1, 1), at(K::Dot, 1, 2), at(Token::num(0), 1, 3), at(Token::ident("b"), 1, 5),
                 at(K::Eof, 1, 6)}},
      {"x-1", {at(Token::ident("x"), 1, 1), at(Token::num(-1), 1, 2), at(K::Eof, 1, 4)}},
      {"1. 007 2.5e-3 1E+2 1.e1",
       {at(Token::num(1), 1, 1), at(Token::num(7), 1, 4), at(Token::num(0.0025), 1, 8), at(Token::num(100), 1, 15),
        at(Token::num(10), 1, 20), at(K::Eof, 1, 24)}},
      // Comments: trimmed text, the line feed is left for the next token.
      {"// comment", {at(Token::comment("comment"), 1, 1), at(K::Eof, 1, 11)}},
      {"//   note  \nx", {at(Token::comment("note"), 1, 1), at(Token::ident("x"), 2, 1), at(K::Eof, 2, 2)}},
      {"a//b", {at(Token::ident("a"), 1, 1), at(Token::comment("b"), 1, 2), at(K::Eof, 1, 5)}},
      // Strings: escapes decoded, a raw line feed kept and counted.
      {R"("tab\there" "a\qb" "\"\\\n\r\u")",
       {at(Token::string("tab\there"), 1, 1), at(Token::string("aqb"), 1, 13), at(Token::string("\"\\\n\ru"), 1, 20),
        at(K::Eof, 1, 32)}},
      {"\"a\nb\" c", {at(Token::string("a\nb"), 1, 1), at(Token::ident("c"), 2, 4), at(K::Eof, 2, 5)}},
      {"\"a\\\nb\"", {at(Token::string("a\nb"), 1, 1), at(K::Eof, 2, 3)}},
      // Columns count characters: é is two bytes, 𝐱 (outside the BMP) four.
      {"éa 𝐱 b", {at(Token::ident("éa"), 1, 1), at(Token::ident("𝐱"), 1, 4), at(Token::ident("b"), 1, 6),
                  at(K::Eof, 1, 7)}},
      // Unicode white space separates tokens; a carriage return is one column.
      {"a\u00A0b\u3000c\r\nd", {at(Token::ident("a"), 1, 1), at(Token::ident("b"), 1, 3), at(Token::ident("c"), 1, 5),
                                at(Token::ident("d"), 2, 1), at(K::Eof, 2, 2)}},
      // Multi-byte and malformed bytes inside strings and comments: each
      // malformed byte is one column and, in a string, decodes as U+FFFD.
      {"\"é\xffz\\\x80\" y", {at(Token::string("é\uFFFDz\uFFFD"), 1, 1), at(Token::ident("y"), 1, 9),
                                at(K::Eof, 1, 10)}},
      {"// é\xff", {at(Token::comment("é\xff"), 1, 1), at(K::Eof, 1, 6)}},
      // Unicode numerics continue identifiers (Arabic-Indic two, superscript two).
      {"x\u0662\u00B2 y", {at(Token::ident("x\u0662\u00B2"), 1, 1), at(Token::ident("y"), 1, 5), at(K::Eof, 1, 6)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    auto got = scan_all(c.source);
    // Asserting first means a lex error prints its message and position instead of a long vector
    // mismatch.
    ASSERT_TRUE(got.has_value()) << got.error().message << " at " << got.error().line << ":" << got.error().column;
    // Vector equality compares each Spanned in order with its operator==.
    EXPECT_EQ(*got, c.tokens);
  }
}

// Error positions are one column past the offending text. "=" reports 1:2. "1.5.6" reports 1:6,
// after the whole run. An unterminated string reports the column just after its opening quote, as
// in "a \"abc" at 1:4.
TEST(Lexer, Errors) {
  struct Case {
    std::string_view source;
    LexError error;
  };
  const Case cases[] = {
      {"=", {"Expected '==' for equality", 1, 2}},
      {"a = b", {"Expected '==' for equality", 1, 4}},
      {"!", {"Expected '!=' for not-equal", 1, 2}},
      {"a !x", {"Expected '!=' for not-equal", 1, 4}},
      {"x - 1", {"Unexpected character: '-'", 1, 4}},
      {"-", {"Unexpected character: '-'", 1, 2}},
      {"a / b", {"Unexpected character: '/'", 1, 4}},
      {"/", {"Unexpected character: '/'", 1, 2}},
      {"€", {"Unexpected character: '€'", 1, 2}},
      {"x\n  @", {"Unexpected character: '@'", 2, 4}},
      {"ab\xff", {"Unexpected character: '\uFFFD'", 1, 4}},
      {"é\xC3", {"Unexpected character: '\uFFFD'", 1, 3}},
      {"1.5.6", {"Invalid number: 1.5.6", 1, 6}},
      {"1e", {"Invalid number: 1e", 1, 3}},
      {"1e+", {"Invalid number: 1e+", 1, 4}},
      {"1..2", {"Invalid number: 1..2", 1, 5}},
      {"x -1.2.3", {"Invalid number: 1.2.3", 1, 9}},
      {"a \"abc", {"Unterminated string", 1, 4}},
      {"\"ab\ncd", {"Unterminated string", 1, 2}},
      {"\"ab\\", {"Unterminated string escape", 1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    // Uses the static Lexer::tokenize_spanned; other tests call the free function of the same
    // name.
    auto got = Lexer::tokenize_spanned(c.source);
    // Every case here must fail; a successful scan stops the case before error() is read.
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), c.error);
  }
}

TEST(Lexer, TokenizeDropsCommentsAndEndsWithOneEof) {
  // The comment is 17 characters long, so the lone Eof is at 1:18.
  auto got = tokenize_spanned("// only a comment");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::vector<Spanned>{at(K::Eof, 1, 18)});

  got = tokenize_spanned("allow // why\nx");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (std::vector<Spanned>{at(K::Allow, 1, 1), at(Token::ident("x"), 2, 1), at(K::Eof, 2, 2)}));

  // Eof is returned again on every further call.
  Lexer lexer("a");
  // Consumes the only token, "a".
  ASSERT_TRUE(lexer.next_spanned().has_value());
  // Each call past the end yields the same Eof at the same position, 1:2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(*lexer.next_spanned(), at(K::Eof, 1, 2));
}

// Display text never uses an exponent. Integral values print without a decimal point, for example
// 1e21 prints all 22 digits and 1e-7 prints 0.0000001. Values too large for a double become inf,
// and values too small become 0.
TEST(Lexer, NumberValues) {
  struct Case {
    std::string_view source;
    double value;
    std::string_view display;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"5", 5, "5"},
      {"1.50", 1.5, "1.5"},
      {"7.0", 7, "7"},
      {"-3", -3, "-3"},
      {"0.5", 0.5, "0.5"},
      {"1e21", 1e21, "1000000000000000000000"},
      {"0.1", 0.1, "0.1"},
      {"1e-7", 1e-7, "0.0000001"},
      {"1e400", inf, "inf"},
      {"-1e400", -inf, "-inf"},
      {"0.0000001e-400", 0, "0"},
      {"100000e-5", 1, "1"},
      {"9999999999999999999e99999999999999999999999", inf, "inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    auto got = tokenize_spanned(c.source);
    ASSERT_TRUE(got.has_value()) << got.error().message;
    // The kind is asserted before the number field is read, so a wrong token kind stops the case
    // instead of comparing a meaningless value.
    ASSERT_EQ(got->front().token.kind, K::Number);
    // Exact double comparison. inf compares equal to inf, so the overflow cases pass only when the
    // result really is infinite.
    EXPECT_EQ(got->front().token.number, c.value);
    EXPECT_EQ(display_text(got->front().token), c.display);
  }
  // "-0" keeps its sign.
  auto neg_zero = tokenize_spanned("-0");
  ASSERT_TRUE(neg_zero.has_value());
  EXPECT_TRUE(std::signbit(neg_zero->front().token.number));
  EXPECT_EQ(display_text(neg_zero->front().token), "-0");
}

// Keywords and punctuation display as written, Eof as "EOF", strings in quotes, and comments
// behind "// ".
TEST(Lexer, DisplayTextAndEquality) {
  struct Case {
    Token token;
    std::string_view display;
  };
  const Case cases[] = {
      {Token(K::Allow), "allow"},        {Token(K::Is), "is"},           {Token(K::Null), "null"},
      {Token(K::NotEq), "!="},           {Token(K::Pipe), "|"},          {Token(K::Underscore), "_"},
      {Token(K::Eof), "EOF"},            {Token::ident("ab"), "ab"},     {Token::string("a b"), "\"a b\""},
      {Token::comment("hi"), "// hi"},   {Token::num(0.25), "0.25"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.display));
    EXPECT_EQ(display_text(c.token), c.display);
  }
  // Token equality compares numbers by value, and 0.0 == -0.0, so the two tokens are equal.
  EXPECT_EQ(Token::num(0.0), Token::num(-0.0));
  // The same text in a different kind is a different token.
  EXPECT_NE(Token::ident("a"), Token::string("a"));
  EXPECT_NE(Token::ident("a"), Token::ident("b"));
  EXPECT_EQ(token_kind_name(K::Eof), "Eof");
  // Pins Eof's numeric value to 50, so adding or reordering kinds declared before Eof fails here.
  EXPECT_EQ(static_cast<int>(K::Eof), 50);
}

}  // namespace
}  // namespace lirn
