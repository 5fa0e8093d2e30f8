/*
 * Checks the Cedar parser. parse turns policy text into a CedarPolicySet, and the tests compare
 * the debug_text rendering of whole sets or of a single condition against expected strings. Error
 * cases compare the message together with the line and column that the parse error reports. Other
 * tests check decoded string escapes, the depth limit on nested expressions, and that long || and
 * && chains parse as one flat node.
 */
#include <gtest/gtest.h>

#include <string>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/parser.hpp"

namespace lirn::cedar {
namespace {

// Formats a parse error as "message @line:column", the form the Errors table expects.
std::string error_text(const CedarParseError& e) {
  return e.message + " @" + std::to_string(e.line) + ":" + std::to_string(e.column);
}

// The debug text of the condition of `permit(...) when { expr };`.
std::string condition(std::string_view expr) {
  // The expression starts at column 44 after this 43-character prefix, so error columns such as
  // 'prncipal' @1:44 count from there.
  const std::string text = "permit(principal, action, resource) when { " + std::string(expr) + " };";
  auto set = parse(text);
  // On failure the result is the error text with an "error " prefix, so an expected tree and an
  // expected failure both fit in one string.
  if (!set) return "error " + error_text(set.error());
  // at(0) throws if the text produced no policy or no condition.
  return debug_text(set->policies.at(0).conditions.at(0).expr);
}

TEST(CedarParser, Expressions) {
  struct Case {
    std::string_view expr;
    std::string_view debug;
  };
  // Precedence shows in the trees. && binds tighter than ||, * tighter than +, and unary minus on
  // a literal folds into the Int. A parenthesised || stays a separate nested Or instead of joining
  // the outer chain. Keywords may follow "has" and ".", and trailing commas are accepted in sets,
  // records and call arguments.
  const Case cases[] = {
      {"principal is User in Group::\"g\"",
       "Is { expr: Var(\"principal\"), type_name: \"User\", in_expr: Some(Entity(CedarEntityRef { "
       "path: [\"Group\"], id: \"g\" })) }"},
      {"principal is A::B", "Is { expr: Var(\"principal\"), type_name: \"A::B\", in_expr: None }"},
      {"A::B::C::\"x\" == resource",
       "Relation { lhs: Entity(CedarEntityRef { path: [\"A\", \"B\", \"C\"], id: \"x\" }), op: Eq, "
       "rhs: Var(\"resource\") }"},
      {"-5 == -context", "Relation { lhs: Int(-5), op: Eq, rhs: Neg(Var(\"context\")) }"},
      {"-9223372036854775807 < 1", "Relation { lhs: Int(-9223372036854775807), op: Lt, rhs: Int(1) }"},
      {"principal || resource && context || action",
       "Or(Var(\"principal\"), And(Var(\"resource\"), Var(\"context\")), Var(\"action\"))"},
      {"(principal || resource) || context",
       "Or(Or(Var(\"principal\"), Var(\"resource\")), Var(\"context\"))"},
      {"!!context", "Not(Not(Var(\"context\")))"},
      {"1 + 2 * 3 - 4", "Add(Add(Int(1), Add, Mul(Int(2), Int(3))), Sub, Int(4))"},
      {"(principal) != resource", "Relation { lhs: Var(\"principal\"), op: Neq, rhs: Var(\"resource\") }"},
      {"principal <= 1 && resource >= 2 && context > 3",
       "And(Relation { lhs: Var(\"principal\"), op: Lte, rhs: Int(1) }, Relation { lhs: Var(\"resource\"), op: "
       "Gte, rhs: Int(2) }, Relation { lhs: Var(\"context\"), op: Gt, rhs: Int(3) })"},
      {"principal in resource.owners",
       "InExpr { lhs: Var(\"principal\"), rhs: Access(Var(\"resource\"), \"owners\") }"},
      {"context has email", "Has(Var(\"context\"), \"email\")"},
      {"context has \"two words\"", "Has(Var(\"context\"), \"two words\")"},
      {"principal has contactInfo.address.zip", "Has(Var(\"principal\"), \"contactInfo\", \"address\", \"zip\")"},
      {"context has when.principal", "Has(Var(\"context\"), \"when\", \"principal\")"},
      {"[1, 2,] == {a: 1, permit: 2,}",
       "Relation { lhs: Set([Int(1), Int(2)]), op: Eq, rhs: Record([(\"a\", Int(1)), (\"permit\", Int(2))]) }"},
      {"ip(\"1.2.3.4\",).isIpv4()", "MethodCall(ExtFun(\"ip\", [Str(\"1.2.3.4\")]), \"isIpv4\", [])"},
      {"principal.hasTag(\"t\") && principal.getTag(\"t\")",
       "And(MethodCall(Var(\"principal\"), \"hasTag\", [Str(\"t\")]), MethodCall(Var(\"principal\"), \"getTag\", [Str(\"t\")]))"},
      {"context like \"a\\*b*\"", "Like(Var(\"context\"), \"a*b*\")"},
      {"if principal then resource else context",
       "IfThenElse { cond: Var(\"principal\"), then_expr: Var(\"resource\"), else_expr: Var(\"context\") }"},
      {"1 + (if context then 1 else 2)",
       "Add(Int(1), Add, IfThenElse { cond: Var(\"context\"), then_expr: Int(1), else_expr: Int(2) })"},
      {"context.a[\"b\"].c.contains(1, \"s\")",
       "MethodCall(Access(Index(Access(Var(\"context\"), \"a\"), \"b\"), \"c\"), \"contains\", [Int(1), Str(\"s\")])"},
      {"principal.action.resource.context",
       "Access(Access(Access(Var(\"principal\"), \"action\"), \"resource\"), \"context\")"},
      {"ip(\"10.0.0.1\").isLoopback()",
       "MethodCall(ExtFun(\"ip\", [Str(\"10.0.0.1\")]), \"isLoopback\", [])"},
      {"duration(context)", "ExtFun(\"duration\", [Var(\"context\")])"},
      {"[] == [1, [true, false]]", "Relation { lhs: Set([]), op: Eq, rhs: Set([Int(1), Set([Bool(true), Bool(false)])]) }"},
      {"{} == {a: 1, \"b c\": {d: \"e\"}}",
       "Relation { lhs: Record([]), op: Eq, rhs: Record([(\"a\", Int(1)), (\"b c\", Record([(\"d\", Str(\"e\"))]))]) }"},
      {"\"s\".x", "Access(Str(\"s\"), \"x\")"},
  };
  // The expression is traced on failure, since the shared policy prefix is the same for every
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(condition(c.expr), c.debug);
  }
}

// Whole policies: annotations keep their written order with None for a missing value, effect and
// scope are recorded, and each when or unless clause becomes a condition with is_when set.
TEST(CedarParser, Policies) {
  struct Case {
    std::string_view text;
    std::string_view debug;
  };
  // An empty input and an input holding only comments both give a set with no policies.
  const Case cases[] = {
      {"", "CedarPolicySet { policies: [] }"},
      {"// nothing\n/* here */\n", "CedarPolicySet { policies: [] }"},
      {"permit(principal, action, resource);",
       "CedarPolicySet { policies: [CedarPolicy { annotations: [], effect: Permit, scope: CedarScope { "
       "principal: Any, action: Any, resource: Any }, conditions: [] }] }"},
      {"@id(\"p1\") @advice forbid(principal == User::\"a\", action in [], resource in Folder::\"f\") "
       "when { true } unless { false };",
       "CedarPolicySet { policies: [CedarPolicy { annotations: [CedarAnnotation { key: \"id\", value: "
       "Some(\"p1\") }, CedarAnnotation { key: \"advice\", value: None }], effect: Forbid, scope: "
       "CedarScope { principal: Eq(CedarEntityRef { path: [\"User\"], id: \"a\" }), action: InList([]), "
       "resource: In(CedarEntityRef { path: [\"Folder\"], id: \"f\" }) }, conditions: [CedarCondition { "
       "is_when: true, expr: Bool(true) }, CedarCondition { is_when: false, expr: Bool(false) }] }] }"},
      // The variable names the slot, whatever slot was written.
      {"permit(principal in ?resource, action == Action::\"v\", resource == ?resource);",
       "CedarPolicySet { policies: [CedarPolicy { annotations: [], effect: Permit, scope: CedarScope { "
       "principal: Slot(\"?principal\"), action: Eq(CedarEntityRef { path: [\"Action\"], id: \"v\" }), "
       "resource: Slot(\"?resource\") }, conditions: [] }] }"},
      {"permit(principal is Ns::User in Ns::Group::\"g\", action in Ns::Action::\"a\", resource is Doc);",
       "CedarPolicySet { policies: [CedarPolicy { annotations: [], effect: Permit, scope: CedarScope { "
       "principal: IsIn(\"Ns::User\", CedarEntityRef { path: [\"Ns\", \"Group\"], id: \"g\" }), action: "
       "In(CedarEntityRef { path: [\"Ns\", \"Action\"], id: \"a\" }), resource: Is(\"Doc\") }, "
       "conditions: [] }] }"},
      {"permit(principal, action in [Action::\"x\", B::Action::\"y\",], resource);",
       "CedarPolicySet { policies: [CedarPolicy { annotations: [], effect: Permit, scope: CedarScope { "
       "principal: Any, action: InList([CedarEntityRef { path: [\"Action\"], id: \"x\" }, CedarEntityRef { "
       "path: [\"B\", \"Action\"], id: \"y\" }]), resource: Any }, conditions: [] }] }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto set = parse(c.text);
    // ASSERT stops this case on failure, so *set is never read from an error result.
    ASSERT_TRUE(set) << error_text(set.error());
    EXPECT_EQ(debug_text(*set), c.debug);
  }
}

// Columns point at the offending token. For example, in "forbid (resource, ...", the space after
// forbid puts resource at column 9.
TEST(CedarParser, Errors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // -9223372036854775808 is refused because minus is a separate token: the literal
  // 9223372036854775808 overflows before any negation. Relations do not chain, so the second == in
  // 1 == 2 == 3 is unexpected. Action scope entities must have a type ending in Action.
  const Case cases[] = {
      {"forbid (resource, action, principal);", "Expected Principal, found Resource @1:9"},
      {"permit(principal == User, action, resource);",
       "Expected entity reference (Type::\"id\"), got path [\"User\"] without string ID @1:25"},
      {"permit(principal == User::1, action, resource);", "Expected identifier or string after '::' @1:27"},
      {"permit(principal, action == ?principal, resource);",
       "Expected identifier, found SlotPrincipal @1:29"},
      {"allow(principal, action, resource);", "Expected 'permit' or 'forbid' @1:1"},
      {"@id(x) permit(principal, action, resource);", "Expected string, found Ident(\"x\") @1:5"},
      {"@id(\"a\" permit(principal, action, resource);", "Expected RParen, found Permit @1:9"},
      {"@5 permit(principal, action, resource);", "Expected identifier, found Int(5) @1:2"},
      {"permit(principal, action, resource) when { 1 }", "Expected Semi, found Eof @1:47"},
      {"permit(principal, action, resource)\n  when { 1 } foo;", "Expected Semi, found Ident(\"foo\") @2:14"},
      {"permit(principal, action, resource) when { 1 == 2 == 3 };", "Expected RBrace, found Eq @1:51"},
      {"permit(principal, action, resource) when { 1 + if 1 then 2 else 3 };", "Unexpected token: If @1:48"},
      {"permit(principal, action, resource) when { context.x[0] };", "Expected string, found Int(0) @1:54"},
      {"permit(principal, action, resource) when { {1: 1} };", "Expected field name in record @1:45"},
      {"permit(principal, action, resource) when { 1 has 1 };", "Expected identifier or string after 'has' @1:50"},
      {"permit(principal, action, resource) when { 1 like y };", "Expected string, found Ident(\"y\") @1:51"},
      {"permit(principal, action, resource) when { A::B };", "Unexpected path [\"A\", \"B\"] without entity ID @1:49"},
      {"permit(principal, action, resource) when { A::(1) };", "Expected identifier or string after '::' @1:47"},
      {"permit(principal, action, resource) when { if 1 then 2 };", "Expected Else, found RBrace @1:56"},
      {"permit(principal, action, resource) when { -9223372036854775808 };",
       "Invalid integer: 9223372036854775808 @1:64"},
      {"permit(principal, action, resource) when { \"abc };", "Unterminated string @1:51"},
      {"permit(principal, action == PhotoOp::\"view\", resource);",
       "Expected an action entity (Action::\"...\"), found type PhotoOp @1:29"},
      {"permit(principal, action in [Action::\"a\", Ns::Op::\"b\"], resource);",
       "Expected an action entity (Action::\"...\"), found type Ns::Op @1:43"},
      {"permit(principal, action, resource) when { \"a\\qb\" };", "Invalid escape: \\q @1:46"},
      {"permit(principal, action, resource) when { \"\\x80\" };", "Invalid escape: \\x80 @1:45"},
      {"permit(principal, action, resource) when { \"\\u{D800}\" };", "Invalid escape: \\u{D800} @1:45"},
      {"permit(principal, action, resource) when { \"\\u{}\" };", "Invalid escape: \\u{} @1:45"},
      {"permit(principal, action, resource) when { 1 == \"a\\*\" };",
       "Invalid escape '\\*' outside a like pattern @1:49"},
      {"permit(principal, action, resource) when { 1 has \"a\".b };", "Expected RBrace, found Dot @1:53"},
      {"permit(principal, action, resource) when { 1 has a.if };", "Expected identifier, found If @1:52"},
      // Calls Cedar does not know are refused where they are named.
      {"permit(principal, action, resource) when { durattion(\"1d\") };", "'durattion' is not a valid function @1:44"},
      {"permit(principal, action, resource) when { Ns::Sub::f(1) };", "'Ns::Sub::f' is not a valid function @1:53"},
      // Cedar has four variables; a misspelling of one is refused where it stands.
      {"permit(principal, action, resource) when { prncipal.x == 1 };",
       "Unknown variable 'prncipal': a condition can use principal, action, resource and context @1:44"},
      {"permit(principal, action, resource) when { context.a || x };",
       "Unknown variable 'x': a condition can use principal, action, resource and context @1:57"},
      {"permit(principal, action, resource) when { context.x.iisInRange(1) };",
       "'iisInRange' is not a valid method @1:54"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto set = parse(c.text);
    ASSERT_FALSE(set);
    // Lexer failures, such as unterminated strings and bad escapes, come back through parse with
    // the same "message @line:column" shape.
    EXPECT_EQ(error_text(set.error()), c.error);
  }
}

// Deep nesting is refused with an error instead of exhausting the stack,
// whether it comes from parentheses, prefix operators or left-nested chains.
// Escapes decode to the characters they name.
TEST(CedarParser, StringEscapes) {
  // Parses the literal as the right side of "1 == literal" and returns its decoded value.
  auto value = [](std::string_view literal) -> std::string {
    auto set = parse("permit(principal, action, resource) when { 1 == " + std::string(literal) + " };");
    // The "error " prefix keeps a failed parse from matching any expected value.
    if (!set) return "error " + set.error().message;
    // std::get throws unless the condition is a Relation whose right side is a Str; the
    // Expressions table shows that shape.
    const auto& relation = std::get<CedarExpr::Relation>(set->policies.at(0).conditions.at(0).expr.node);
    return std::get<CedarExpr::Str>(relation.rhs->node).value;
  };
  EXPECT_EQ(value(R"("\x41\u{e9}\u{1F600}")"), "A\u00e9\U0001F600");
  // The NUL is appended as a separate character, because a string literal would end at it.
  EXPECT_EQ(value(R"("\n\r\t\\\0\'\"")"), std::string("\n\r\t\\") + '\0' + "'\"");
  EXPECT_EQ(value(R"("\u{10FFFF}\x7f")"), "\U0010FFFF\x7f");
}

TEST(CedarParser, NestingDepthIsBounded) {
  // Builds n openers, the inner expression, then n closers. Prefix shapes such as ! pass an empty
  // closer, and left-nested suffixes such as " + 1" pass an empty opener.
  auto wrap = [](std::string_view open, std::string_view inner, std::string_view close, int n) {
    std::string text = "permit(principal, action, resource) when { ";
    for (int i = 0; i < n; ++i) text += open;
    text += inner;
    for (int i = 0; i < n; ++i) text += close;
    return text + " };";
  };
  // Each shape reaches 100000 levels, far past the 256 limit. Together they cover grouping, prefix
  // operators, set, record and call nesting, if-then-else, and left-nested arithmetic, attribute
  // and index chains.
  const std::string deep[] = {
      wrap("(", "context", ")", 100000),
      wrap("!", "context", "", 100000),
      wrap("-", "context", "", 100000),
      wrap("[", "1", "]", 100000),
      wrap("{a: ", "1", "}", 100000),
      wrap("ip(", "1", ")", 100000),
      wrap("if context then ", "context", " else context", 100000),
      wrap("", "context", " + 1", 100000),
      wrap("", "context", ".b", 100000),
      wrap("", "context", "[\"k\"]", 100000),
  };
  for (const auto& text : deep) {
    // The substring starts just before the opening brace, so the trace shows the beginning of the
    // nesting without the fixed prefix.
    SCOPED_TRACE(text.substr(40, 60));
    auto set = parse(text);
    ASSERT_FALSE(set);
    // Every shape gives the same message, so a single depth check guards all of these recursion
    // paths.
    EXPECT_EQ(set.error().message, "Expression nesting depth exceeded (max 256)");
  }
  // Nesting of 200 stays under the limit and still parses.
  EXPECT_TRUE(parse(wrap("(", "context", ")", 200)));
  EXPECT_TRUE(parse(wrap("!", "context", "", 200)));
}

// `||` and `&&` chains are flat however long: one node with every operand.
TEST(CedarParser, LongChainsAreFlat) {
  // 100000 appended operands plus the first give 100001 operands in one node.
  for (const std::string_view op : {" || ", " && "}) {
    std::string text = "permit(principal, action, resource) when { context.a";
    for (int i = 0; i < 100000; ++i) text.append(op).append("context.b");
    auto set = parse(text + " };");
    ASSERT_TRUE(set) << set.error().message;
    const auto& expr = set->policies.at(0).conditions.at(0).expr;
    // std::get throws if the root is not the expected variant alternative, so a nested tree fails
    // here as well.
    const auto size = op == " || " ? std::get<CedarExpr::Or>(expr.node).operands.size()
                                   : std::get<CedarExpr::And>(expr.node).operands.size();
    EXPECT_EQ(size, 100001u);
  }
}

}  // namespace
}  // namespace lirn::cedar
