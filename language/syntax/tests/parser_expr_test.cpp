// Conditions, patterns, paths and type references of the hand-written parser.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lirn/syntax/json/text.hpp"
#include "lirn/syntax/parser.hpp"
#include "parser_test_support.hpp"

namespace lirn {
namespace {

using test_support::condition_text;
using test_support::result_text;

// Pairs a source with the text the test_support renderers are expected to produce.
struct Case {
  std::string_view source;
  std::string_view expected;
};

// condition_text parses `source` as a condition and renders it. SCOPED_TRACE tags any failure with
// the source that caused it.
void expect_conditions(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(condition_text(c.source), c.expected);
  }
}

// Parses whole programs with test blocks enabled. result_text renders a failure as "error
// line:column: message".
void expect_programs(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(result_text(Parser::parse_with_tests(c.source)), c.expected);
  }
}

// Concatenates `text` `times` times; zero or a negative count gives an empty string. The nesting
// tests use it to build deep inputs.
std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// and binds tighter than or, and runs of the same operator flatten into one n-ary node. A bare
// path becomes path == true. Pairs of not cancel, so three nots leave a single Not. A forall or
// exists body extends to the end, so it takes in a following or.
TEST(ParserConditions, PrecedenceAndNotRuns) {
  expect_conditions({
      {"a or b and c", "Or(a == true, And(b == true, c == true))"},
      {"a and b and c", "And(a == true, b == true, c == true)"},
      {"a or b or c and d", "Or(a == true, b == true, And(c == true, d == true))"},
      {"(a or b)", "Or(a == true, b == true)"},
      {"(a or b) and c", "And(Or(a == true, b == true), c == true)"},
      {"not a or b", "Or(Not(a == true), b == true)"},
      {"not a and b", "And(Not(a == true), b == true)"},
      {"not not a", "a == true"},
      {"not not not a", "Not(a == true)"},
      {"not (a or b)", "Not(Or(a == true, b == true))"},
      {"forall x in p.items: x.a or x.b", "Forall(x in p.items: Or(x.a == true, x.b == true))"},
      {"exists y in p: y > 3 and z", "Exists(y in p: And(y > 3, z == true))"},
  });
}

// The renderer marks some operands with &. The `has` form with a subject joins subject and path,
// so "principal has profile.email" renders like "has principal.profile.email".
TEST(ParserConditions, EveryConditionForm) {
  expect_conditions({
      {"principal.active", "principal.active == true"},
      {"a == 1 and a != 2 and a < 3 and a > 4 and a <= 5 and a >= 6",
       "And(a == 1, a != 2, a < 3, a > 4, a <= 5, a >= 6)"},
      {"resource.tags in [\"a\" \"b\",]", "resource.tags in [\"a\", \"b\"]"},
      {"p in []", "p in []"},
      {"user in group", "&user in group"},
      {"\"admin\" in principal.roles", "\"admin\" in principal.roles"},
      {"{a: 1} in p", "{a: 1} in p"},
      {"_ in p", "_ in p"},
      {"principal has profile.email", "has principal.profile.email"},
      {"has principal.email", "has principal.email"},
      {"doc: owner", "Ref(doc: owner)"},
      {"doc: action", "Ref(doc: action)"},
      {"principal is Admin", "principal is Admin"},
      {"resource.name like \"*.txt\"", "resource.name like \"*.txt\""},
  });
}

// A lone identifier renders as a ?-variable, except principal and actor, which render with &.
// Dotted paths also render with &. schema is treated as a plain identifier. Record keys may repeat
// in patterns, and both entries are kept.
TEST(ParserConditions, Patterns) {
  expect_conditions({
      {"p == x", "p == ?x"},
      {"p == principal", "p == &principal"},
      {"p == actor", "p == &actor"},
      {"p == schema", "p == ?schema"},
      {"p == a.b", "p == &a.b"},
      {"p == _", "p == _"},
      {"p == \"s\"", "p == \"s\""},
      {"p == true and p == false and p == null", "And(p == true, p == false, p == null)"},
      {"p == {a: 1, b: [1, _]}", "p == {a: 1, b: [1, _]}"},
      {"p == {\"quoted key\": 1, action: x, a: 1, a: 2}", "p == {quoted key: 1, action: ?x, a: 1, a: 2}"},
      {"p == []", "p == []"},
      {"p == {}", "p == {}"},
  });
}

// Integral numbers up to 2^63 in magnitude are integers, others floats,
// non-finite ones null.
TEST(ParserConditions, NumberLiterals) {
  // dump is json_text of the literal, and kind is its JSON type.
  struct NumberCase {
    std::string_view source;
    std::string_view dump;
    Json::value_t kind;
  };
  // Some outcomes worth noting. 3.0 becomes unsigned 3. -0 loses its sign and becomes unsigned 0.
  // 2^63 comes out as unsigned 9223372036854775807, while -2^63 keeps its exact value. 2^64 is a
  // float, and 1e999 becomes null.
  const NumberCase cases[] = {
      {"3.0", "3", Json::value_t::number_unsigned},
      {"-5", "-5", Json::value_t::number_integer},
      {"-0", "0", Json::value_t::number_unsigned},
      {"2.5", "2.5", Json::value_t::number_float},
      {"1e300", "1e+300", Json::value_t::number_float},
      {"1e999", "null", Json::value_t::null},
      {"9223372036854775808", "9223372036854775807", Json::value_t::number_unsigned},
      {"-9223372036854775808", "-9223372036854775808", Json::value_t::number_integer},
      {"18446744073709551616", "1.8446744073709552e+19", Json::value_t::number_float},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Wraps the literal in a one-rule program, so the first rule's body is a single Compare.
    auto result = Parser::parse("allow if p == " + std::string(c.source) + ";");
    ASSERT_TRUE(result) << result.error().message;
    // std::get throws if the body has another form, which fails the test.
    const auto& compare = std::get<ExprAst::Compare>(result->rules[0].body->node);
    const auto& literal = std::get<PatternAst::Literal>(compare.pattern.node).value;
    EXPECT_EQ(json_text(literal), c.dump);
    EXPECT_EQ(literal.type(), c.kind);
  }
}

// A path inside brackets renders with $, and a dotted one with $@path:. items.0 equals items[0].
// Numeric indices are truncated and clamped: -1 becomes 0, 2.7 becomes 2, and 1e30 becomes
// 18446744073709551615.
TEST(ParserConditions, Paths) {
  expect_conditions({
      {"items[0].name", "items[0].name == true"},
      {"items.0", "items[0] == true"},
      {"map[key]", "map[$key] == true"},
      {"map[principal.id]", "map[$@path:principal.id] == true"},
      {"map[a.b.0]", "map[$@path:a.b.0] == true"},
      {"a[-1]", "a[0] == true"},
      {"a[2.7]", "a[2] == true"},
      {"a[1e30]", "a[18446744073709551615] == true"},
      {"schema.actor.resource.action", "schema.actor.resource.action == true"},
      {"a[resource][1]", "a[$resource][1] == true"},
  });
}

// Parse errors point at the start of the found token. In the first case, == starts at column 14.
// Lexer errors keep their own position: the lone = reports 1:13, one past it.
TEST(ParserConditions, Errors) {
  expect_programs({
      {"allow if \"x\" == y;", "error 1:14: Expected in, found =="},
      {"allow if a.b: c;", "error 1:13: Expected ;, found :"},
      {"allow if items.0.name;", "error 1:18: Expected ;, found name"},
      {"allow if (a;", "error 1:12: Expected ), found ;"},
      {"allow if a", "error 1:11: Expected ;, found EOF"},
      {"allow if a or;", "error 1:14: Expected path identifier"},
      {"allow if a. ;", "error 1:13: Expected field name after dot"},
      {"allow if a[b.];", "error 1:14: Expected field name after dot in bracket path"},
      {"allow if a[\"x\"];", "error 1:12: Expected number or path in bracket index"},
      {"allow if a[b;", "error 1:13: Expected ], found ;"},
      {"allow if a == ;", "error 1:15: Expected pattern, found ;"},
      {"allow if a == [1,];", "error 1:18: Expected pattern, found ]"},
      {"allow if a == {b: 1,};", "error 1:21: Expected field name, found }"},
      {"allow if a == {1: 2};", "error 1:16: Expected field name, found 1"},
      {"allow if a == {b 2};", "error 1:18: Expected :, found 2"},
      {"allow if a: 1;", "error 1:13: Expected identifier, found 1"},
      {"allow if a like b;", "error 1:17: Expected string pattern after 'like'"},
      {"allow if a is \"T\";", "error 1:15: Expected identifier, found \"T\""},
      {"allow if forall actor in p: a;", "error 1:17: Expected variable name in forall, found actor"},
      {"allow if exists 1.5 in p: a;", "error 1:17: Expected variable name in exists, found 1.5"},
      {"allow if forall x of p: a;", "error 1:19: Expected in, found of"},
      {"allow if forall x in p a;", "error 1:24: Expected :, found a"},
      {"allow if a in [1 2;", "error 1:19: Expected pattern, found ;"},
      {"allow if a = b;", "error 1:13: Expected '==' for equality"},
  });
}

// A parse error carries the token it found. A lex error occurs before any token exists, so found
// stays empty.
TEST(ParserConditions, ErrorCarriesFoundTokenButLexErrorsDoNot) {
  auto parse_error = Parser::parse("allow if a == ;");
  ASSERT_FALSE(parse_error);
  EXPECT_EQ(parse_error.error().found, Token(TokenKind::Semicolon));

  auto lex_error = Parser::parse("allow if a € b;");
  ASSERT_FALSE(lex_error);
  EXPECT_EQ(lex_error.error().message, "Unexpected character: '€'");
  EXPECT_FALSE(lex_error.error().found.has_value());
}

// The rule body is the first level; groups, `not` runs and patterns each add
// one, sharing the limit of 256.
TEST(ParserConditions, NestingLimit) {
  // Both limits report the same number, so their messages differ only in the first word.
  const std::string kExpr = "Expression nesting depth exceeded (max 256)";
  const std::string kPattern = "Pattern nesting depth exceeded (max 256)";
  auto groups = [&](int n, std::string_view inner) {
    return "allow if " + repeat("(", n) + std::string(inner) + repeat(")", n) + ";";
  };
  // 255 groups plus the body level is 256 levels and still allowed. With 256 groups the error is
  // reported at the a after the 256th parenthesis, column 9 + 256 + 1 = 266.
  EXPECT_TRUE(Parser::parse(groups(255, "a")));
  EXPECT_EQ(result_text(Parser::parse(groups(256, "a"))), "error 1:266: " + kExpr);
  // The pattern adds a level. With 255 groups the error points at the 1 at column 270, the start
  // of the pattern.
  EXPECT_TRUE(Parser::parse(groups(254, "x == 1")));
  EXPECT_EQ(result_text(Parser::parse(groups(255, "x == 1"))), "error 1:270: " + kPattern);
  // Here the pattern starts at [, column 265, right after the 255 parentheses, so that is where
  // the error is reported.
  EXPECT_EQ(result_text(Parser::parse(groups(255, "[1] in p"))), "error 1:265: " + kPattern);

  // "(not " adds two levels each.
  auto not_groups = [&](int n) { return "allow if " + repeat("(not ", n) + "a" + repeat(")", n) + ";"; };
  // 127 × 2 + 1 = 255 levels passes. 128 × 2 + 1 = 257 fails at a, column 9 + 5 × 128 + 1 = 650.
  EXPECT_TRUE(Parser::parse(not_groups(127)));
  EXPECT_EQ(result_text(Parser::parse(not_groups(128))), "error 1:650: " + kExpr);
  // A long run of `not` is one level.
  EXPECT_EQ(condition_text(repeat("not ", 1001) + "a"), "Not(a == true)");

  // Patterns nest on their own too.
  EXPECT_TRUE(Parser::parse("allow if p == " + repeat("[", 255) + repeat("]", 255) + ";"));
  // The error is reported at the 256th [, column 14 + 256 = 270.
  EXPECT_EQ(result_text(Parser::parse("allow if p == " + repeat("[", 256) + repeat("]", 256) + ";")),
            "error 1:270: " + kPattern);
}

// Very deep input ends in an error, never in a crash.
TEST(ParserConditions, HugeNestingFailsCleanly) {
  // None of these inputs is ever closed. The depth limit must stop the parser before it reaches
  // the missing closers, so the message is about depth, not EOF.
  const std::string sources[] = {
      "allow if " + repeat("(", 200000),
      "allow if p == " + repeat("{a: ", 200000),
      "allow if " + repeat("forall x in p: ", 100000) + "a;",
      "allow if " + repeat("(not ", 100000),
  };
  for (const auto& source : sources) {
    // A 30-character prefix keeps the trace readable for sources that are hundreds of thousands of
    // characters long.
    SCOPED_TRACE(source.substr(0, 30));
    auto result = Parser::parse(source);
    ASSERT_FALSE(result);
    // Matched as a substring because the message begins with Expression or Pattern depending on
    // the input.
    EXPECT_NE(result.error().message.find("nesting depth exceeded (max 256)"), std::string::npos);
  }
}

// Unions render in parentheses, and a union may repeat a member. Trailing commas in records are
// accepted. Set is not a keyword, so `Set Set` is a field named Set of type Set.
TEST(ParserTypes, TypeReferencesAndFields) {
  expect_programs({
      {"mod { actor A { tags Set<String> | null, email? String } }",
       "mod\n  actor A {tags (Set<String> | null), email? String}"},
      {"mod { actor A { f Set<Set<Long>> g {a String, b? {c Bool,},} h null | String | null } }",
       "mod\n  actor A {f Set<Set<Long>>, g {a String, b? {c Bool}}, h (null | String | null)}"},
      {"mod { actor A { f {x Long} | B } }", "mod\n  actor A {f ({x Long} | B)}"},
      {"mod { actor A { Set Set } }", "mod\n  actor A {Set Set}"},
  });
}

// actor is a keyword and cannot be a type name. After |, only a plain identifier is accepted, so
// Set<B> fails at <.
TEST(ParserTypes, Errors) {
  expect_programs({
      {"mod { actor A { f Set<String } }", "error 1:30: Expected >, found }"},
      {"mod { actor A { f } }", "error 1:19: Expected type name, found }"},
      {"mod { actor A { f actor } }", "error 1:19: Expected type name, found actor"},
      {"mod { actor A { f String | Set<B> } }", "error 1:31: Expected identifier, found <"},
      {"mod { actor A { f String | 1 } }", "error 1:28: Expected type name after '|', found 1"},
      {"mod { actor A { f? } }", "error 1:20: Expected type name, found }"},
      {"mod { actor A { \"f\" String } }", "error 1:17: Expected identifier, found \"f\""},
  });
}

// Each message names the limit it hit.
TEST(ParserTypes, NestingLimit) {
  const std::string kType = "Type nesting depth exceeded (max 256)";
  auto sets = [&](int n) { return "mod { actor A { f " + repeat("Set<", n) + "X" + repeat(">", n) + " } }"; };
  EXPECT_TRUE(Parser::parse(sets(255)));
  // Each Set< is 4 characters starting at column 19. The error is reported at the innermost X,
  // column 19 + 4 × 256.
  EXPECT_EQ(result_text(Parser::parse(sets(256))), "error 1:" + std::to_string(19 + 4 * 256) + ": " + kType);

  auto records = [&](int n) { return "mod { actor A { f " + repeat("{f ", n) + "X" + repeat("}", n) + " } }"; };
  EXPECT_TRUE(Parser::parse(records(255)));
  // Each "{f " is 3 characters, so X is at column 19 + 3 × 256.
  EXPECT_EQ(result_text(Parser::parse(records(256))), "error 1:" + std::to_string(19 + 3 * 256) + ": " + kType);

  // Far deeper input still ends in the same clean error.
  auto deep = Parser::parse("mod { actor A { f " + repeat("Set<", 300000));
  ASSERT_FALSE(deep);
  // Only the message is checked, since the position depends on where the limit is crossed.
  EXPECT_EQ(deep.error().message, kType);
}

}  // namespace
}  // namespace lirn
