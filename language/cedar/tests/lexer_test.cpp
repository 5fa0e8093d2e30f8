#include <gtest/gtest.h>

#include <string>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/lexer.hpp"

namespace lirn::cedar {
namespace {

// Tokens as "Kind@line:column" joined by spaces.
std::string lex(std::string_view text) {
  auto tokens = tokenize(text);
  if (!tokens) {
    return "error " + tokens.error().message + " @" + std::to_string(tokens.error().line) + ":" +
           std::to_string(tokens.error().column);
  }
  std::string out;
  for (const auto& t : *tokens) {
    if (!out.empty()) out += ' ';
    out += debug_text(t.token) + "@" + std::to_string(t.line) + ":" + std::to_string(t.column);
  }
  return out;
}

TEST(CedarLexer, TokensAndPositions) {
  struct Case {
    std::string_view text;
    std::string_view tokens;
  };
  const Case cases[] = {
      {"", "Eof@1:1"},
      {"  // only a comment\n", "Eof@2:1"},
      {"permit(principal,action,resource);",
       "Permit@1:1 LParen@1:7 Principal@1:8 Comma@1:17 Action@1:18 Comma@1:24 Resource@1:25 "
       "RParen@1:33 Semi@1:34 Eof@1:35"},
      {"== != < <= > >= && || ! + - * :: : . @",
       "Eq@1:1 Neq@1:4 Lt@1:7 Lte@1:9 Gt@1:12 Gte@1:14 And@1:17 Or@1:20 Not@1:23 Plus@1:25 "
       "Minus@1:27 Star@1:29 ColonColon@1:31 Colon@1:34 Dot@1:36 At@1:38 Eof@1:39"},
      {"Action if then else in like has is true false when unless forbid context",
       "Ident(\"Action\")@1:1 If@1:8 Then@1:11 Else@1:16 In@1:21 Like@1:24 Has@1:29 Is@1:33 "
       "True@1:36 False@1:41 When@1:47 Unless@1:52 Forbid@1:59 Context@1:66 Eof@1:73"},
      {"12ab -5", "Int(12)@1:1 Ident(\"ab\")@1:3 Minus@1:6 Int(5)@1:7 Eof@1:8"},
      {"9223372036854775807", "Int(9223372036854775807)@1:1 Eof@1:20"},
      {"?principal ?resource", "SlotPrincipal@1:1 SlotResource@1:12 Eof@1:21"},
      // Columns count characters; CR does not start a line; block comments count lines.
      {"\"é\" x\r\n/* a\nb */ y", "Str(\"é\")@1:1 Ident(\"x\")@1:5 Ident(\"y\")@3:6 Eof@3:7"},
      {"\u00a0\u3000z", "Ident(\"z\")@1:3 Eof@1:4"},
      // Escapes: known ones resolve, unknown ones are an error.
      {R"("a\"b\\c\n\t\0\*\r")", R"(Str("a\"b\\c\n\t\0*\r")@1:1 Eof@1:20)"},
      {R"("a\q")", "error Invalid escape: \\q @1:3"},
      {"\"line\nbreak\" x", "Str(\"line\\nbreak\")@1:1 Ident(\"x\")@2:8 Eof@2:9"},
      // A byte that is not UTF-8 is one U+FFFD and one column.
      {"\"a\xff\"", "Str(\"a\xef\xbf\xbd\")@1:1 Eof@1:5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex(c.text), c.tokens);
  }
}

TEST(CedarLexer, Errors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"a # b", "error Unexpected character: '#' @1:3"},
      {"a = b", "error Unexpected character: '=' @1:3"},
      {"a & b", "error Unexpected character: '&' @1:3"},
      {"x | y", "error Unexpected character: '|' @1:3"},
      {"a / b", "error Unexpected character: '/' @1:3"},
      {"\n  €", "error Unexpected character: '€' @2:3"},
      {"  ?context", "error Unknown template slot: ?context @1:11"},
      {"? x", "error Unknown template slot: ? @1:2"},
      {"x 9223372036854775808", "error Invalid integer: 9223372036854775808 @1:22"},
      {"\"abc", "error Unterminated string @1:5"},
      {"\"ab\nc\\", "error Unterminated string @2:3"},
      // An unterminated block comment is an error rather than code.
      {"permit /* abc", "error Unterminated comment @1:14"},
      {"/*", "error Unterminated comment @1:3"},
      // Each byte of a malformed sequence is one U+FFFD and one column, so
      // the positions of whatever follows stay where an editor shows them:
      // a stray byte, a sequence cut short by the closing quote (which still
      // ends the string), overlong and surrogate forms, and a bad byte after
      // a valid multi-byte character.
      {"\"a\xff\" \xc3", "error Unexpected character: '\xef\xbf\xbd' @1:6"},
      {"\"\xe2\x82\" #", "error Unexpected character: '#' @1:6"},
      {"\"\xc0\xaf\" #", "error Unexpected character: '#' @1:6"},
      {"\"\xed\xa0\x80\" #", "error Unexpected character: '#' @1:7"},
      {"\"\xe2\x82\xac\x80\" #", "error Unexpected character: '#' @1:6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lex(c.text), c.error);
  }
}

TEST(CedarLexer, DebugTextEscapes) {
  EXPECT_EQ(debug_text(std::string_view("q\"b\\s\t\n\r", 8) ), R"("q\"b\\s\t\n\r")");
  EXPECT_EQ(debug_text(std::string_view("\0\x01\x7f", 3)), R"("\0\u{1}\u{7f}")");
  EXPECT_EQ(debug_text(std::string_view("\u200b\u0301x")), R"("\u{200b}\u{301}x")");
  EXPECT_EQ(debug_text(Token{TokenKind::Eof, {}, 0, false}), "Eof");
  EXPECT_EQ(debug_text(Token{TokenKind::Int, {}, -42, false}), "Int(-42)");
}

}  // namespace
}  // namespace lirn::cedar
