/*
 * Checks the Cedar-to-Lirn import from end to end. Each test feeds Cedar policy text through
 * from_cedar or from_cedar_to_source, then compares either the printed Lirn rules or the error
 * that comes back. The helpers convert, head and when wrap a fragment into a full policy and turn
 * success or failure into one string, so table-driven cases compare text alone. Cases cover scope
 * constraints, rule naming, condition rewriting and constant folding, conversion and printability
 * errors, the lower convert_expr and format_expr stages, and the limits on condition size and
 * nesting.
 */
#include <gtest/gtest.h>

#include <string>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/import.hpp"
#include "lirn/cedar/parser.hpp"

namespace lirn::cedar {
namespace {

// Turns either outcome into one string: the Lirn source on success, or the error's display text on
// failure. Display text is "ImportError: message", with " at line N" added before the colon only
// when the error carries a line.
std::string convert(std::string_view text) {
  // Parses, converts and prints in one call; error() is read only after the check below shows that
  // the call failed.
  auto source = from_cedar_to_source(text);
  if (!source) return display_text(source.error());
  return *source;
}

// Builds a policy that has a scope and no conditions. For example, head("principal, action,
// resource") gives "permit(principal, action, resource);", which converts to the bare rule "allow
// policy_0;".
std::string head(std::string_view scope) {
  return "permit(" + std::string(scope) + ");";
}

// Wraps an expression as the only when clause of an unconstrained scope, so the rule body is
// exactly the translation of expr.
std::string when(std::string_view expr) {
  return "permit(principal, action, resource) when { " + std::string(expr) + " };";
}

// Scope constraints: each row of the scope table.
TEST(CedarImport, Scope) {
  // Pairs Cedar input with either the expected Lirn text or the expected display text of the
  // error.
  struct Case {
    std::string text;
    // A view is enough because every expected value in the table is a string literal.
    std::string_view lirn;
  };
  // Scope constraints become conditions. Principal or resource equality compares the entity id
  // alone, and principal "in" reads principal.groups. Resource "in" reads the attribute named by
  // the lowercased entity type, so Folder gives resource.folder. "is" compares .type with the full
  // type name, and an action list turns into an or-chain.
  const Case cases[] = {
      {head("principal, action, resource"), "allow policy_0;\n"},
      {head("principal == User::\"alice\", action, resource"), "allow policy_0 if\n    principal == \"alice\";\n"},
      {head("principal in Group::\"admins\", action, resource"),
       "allow policy_0 if\n    \"admins\" in principal.groups;\n"},
      {head("principal is Ns::User, action, resource"), "allow policy_0 if\n    principal.type == \"Ns::User\";\n"},
      {head("principal is User in Group::\"g\", action, resource"),
       "allow policy_0 if\n    principal.type == \"User\" and\n        \"g\" in principal.groups;\n"},
      {head("principal, action == Action::\"view\", resource"), "allow policy_0 if\n    action == \"view\";\n"},
      {head("principal, action in Action::\"view\", resource"), "allow policy_0 if\n    action == \"view\";\n"},
      {head("principal, action in [Action::\"a\"], resource"), "allow policy_0 if\n    action == \"a\";\n"},
      {head("principal, action in [Action::\"a\", Action::\"b\"], resource"),
       "allow policy_0 if\n    (action == \"a\" or action == \"b\");\n"},
      // An empty list allows no action: written as a membership that never holds.
      {head("principal, action in [], resource"), "allow policy_0 if\n    _always in [];\n"},
      {head("principal, action, resource == Doc::\"d1\""), "allow policy_0 if\n    resource == \"d1\";\n"},
      {head("principal, action, resource in Ns::Folder::\"x\""), "allow policy_0 if\n    resource.folder == \"x\";\n"},
      {head("principal, action, resource is Doc"), "allow policy_0 if\n    resource.type == \"Doc\";\n"},
      {head("principal, action, resource is Doc in Folder::\"f\""),
       "allow policy_0 if\n    resource.type == \"Doc\" and\n        resource.folder == \"f\";\n"},
      {"@id(\"viewers\") permit(principal in Group::\"admins\", action == Action::\"view\", resource);",
       "allow viewers if\n    \"admins\" in principal.groups and\n        action == \"view\";\n"},
      {"forbid(principal, action, resource in Folder::\"secret\");",
       "deny policy_0 if\n    resource.folder == \"secret\";\n"},
      {head("principal == ?principal, action, resource"), "ImportError: Template slot '?principal' not supported"},
      {head("principal, action, resource in ?resource"), "ImportError: Template slot '?resource' not supported"},
  };
  // SCOPED_TRACE labels any failing expectation with its Cedar text, since table cases have no
  // names of their own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A Template slot error shows the ImportError prefix with no line, because it comes from
    // conversion and not from the parser.
    EXPECT_EQ(convert(c.text), c.lirn);
  }
}

// Names: the first @id with a value, else policy_{n}; names that are not
// Lirn identifiers are quoted so they read back.
TEST(CedarImport, RuleNames) {
  // The first policy has no @id and becomes policy_0. The second is named b, from the first of its
  // two @id annotations.
  EXPECT_EQ(convert("permit(principal, action, resource);\n@id(\"b\") @id(\"c\") forbid(principal, action, resource);"),
            "allow policy_0;\ndeny b;\n");
  // Only the first @id is consulted. Here it has no value, so the name falls back to policy_0 even
  // though a later @id holds "x".
  EXPECT_EQ(convert("@id @id(\"x\") permit(principal, action, resource);"), "allow policy_0;\n");
  // An empty @id value also falls back, and annotations with other keys, such as @advice, are
  // passed over.
  EXPECT_EQ(convert("@advice(\"x\") @id(\"\") permit(principal, action, resource);"), "allow policy_0;\n");
  // Names with spaces or quotes are printed as quoted Lirn strings, and inner quotes are escaped
  // with a backslash.
  EXPECT_EQ(convert("@id(\"two words\") permit(principal, action, resource);"), "allow \"two words\";\n");
  EXPECT_EQ(convert("@id(\"say \\\"hi\\\"\") permit(principal, action, resource);"), "allow \"say \\\"hi\\\"\";\n");
  // "test" is quoted although it looks like an identifier, while "resource" is written bare.
  // UnwritableConditions also refuses "test" as a path segment.
  EXPECT_EQ(convert("@id(\"test\") permit(principal, action, resource);"), "allow \"test\";\n");
  EXPECT_EQ(convert("@id(\"resource\") permit(principal, action, resource);"), "allow resource;\n");
  // A lone underscore is quoted as well.
  EXPECT_EQ(convert("@id(\"_\") permit(principal, action, resource);"), "allow \"_\";\n");
}

// A bare operand used as a boolean is printed with "== true", unless becomes a leading not, and
// several clauses join with and in the order written.
TEST(CedarImport, Conditions) {
  struct Case {
    std::string text;
    std::string_view lirn;
  };
  // Constant results print in fixed shapes: a true constant as "_always == _", a false one as "not
  // _always == _", and a constant integer as "_computed == N". For example, 2 * 3 - 1 folds to 5,
  // and "1 + 2 == 3" folds to true.
  const Case cases[] = {
      {when("context.ok"), "allow policy_0 if\n    context.ok == true;\n"},
      {"permit(principal, action, resource) unless { context.ok };", "allow policy_0 if\n    not context.ok == true;\n"},
      {when("principal"), "allow policy_0 if\n    principal == true;\n"},
      {when("true"), "allow policy_0 if\n    _always == _;\n"},
      {when("false"), "allow policy_0 if\n    not _always == _;\n"},
      {when("1 + 2 == 3"), "allow policy_0 if\n    _always == _;\n"},
      {when("1 < 0"), "allow policy_0 if\n    not _always == _;\n"},
      {when("2 * 3 - 1"), "allow policy_0 if\n    _computed == 5;\n"},
      // Constant durations and host addresses fold like integers.
      {when("duration(\"1d2h3m4s5ms\").toMilliseconds() == 93784005"), "allow policy_0 if\n    _always == _;\n"},
      {when("duration(\"-36h\").toDays() == -1 && duration(\"90s\").toMinutes() == 1"),
       "allow policy_0 if\n    _always == _ and\n        _always == _;\n"},
      {when("duration(\"59m\").toHours() > 0"), "allow policy_0 if\n    not _always == _;\n"},
      {when("ip(\"::1\") == ip(\"0::1\")"), "allow policy_0 if\n    _always == _;\n"},
      {when("ip(\"10.0.0.1\") != ip(\"10.0.0.1\")"), "allow policy_0 if\n    not _always == _;\n"},
      {when("ip(\"10.0.0.1\") == ip(\"::1\")"), "allow policy_0 if\n    not _always == _;\n"},
      // Two written sets share an element when some pair is equal.
      {when("[ip(\"127.0.0.1\"), ip(\"::1\")].containsAny([context.addr])"),
       "allow policy_0 if\n    (context.addr isInRange \"127.0.0.1/32\" or context.addr isInRange \"::1/128\");\n"},
      {when("[1].containsAny([context.n])"), "allow policy_0 if\n    context.n == 1;\n"},
      {when("-(2)"), "allow policy_0 if\n    _computed == -2;\n"},
      {when("principal.age >= 18 && principal.age < 65 && resource.owner != principal"),
       "allow policy_0 if\n    principal.age >= 18 and\n        principal.age < 65 and\n        resource.owner != principal;\n"},
      {when("context.a == 1 || context.b <= 2 || context.c > 3"), "allow policy_0 if\n    (context.a == 1 or context.b <= 2 or context.c > 3);\n"},
      {when("(context.a || context.b) || (context.c || context.d)"), "allow policy_0 if\n    (context.a == true or context.b == true or context.c == true or context.d == true);\n"},
      {when("!(context.a && context.b)"), "allow policy_0 if\n    not (context.a == true and\n        context.b == true);\n"},
      {when("!!context.a"), "allow policy_0 if\n    not not context.a == true;\n"},
      {when("principal in resource.editors"), "allow policy_0 if\n    principal in resource.editors;\n"},
      {when("User::\"alice\" in resource.editors"), "allow policy_0 if\n    \"alice\" in resource.editors;\n"},
      {when("resource.tags.contains(\"x\")"), "allow policy_0 if\n    \"x\" in resource.tags;\n"},
      {when("principal.role == [\"a\", 1, {k: true}]"),
       "allow policy_0 if\n    principal.role == [\"a\", 1, {\"k\": true}];\n"},
      {when("context has email"), "allow policy_0 if\n    context has email;\n"},
      {when("context.user has \"email\""), "allow policy_0 if\n    context.user has email;\n"},
      // Extended has: one guard per step, so no step reads a missing attribute.
      {when("principal has contactInfo.address.zip"),
       "allow policy_0 if\n    principal has contactInfo and\n        principal.contactInfo has address and\n"
       "        principal.contactInfo.address has zip;\n"},
      // Methods of sets, IP addresses and decimals print as Lirn's word operators,
      // on an attribute or on its conversion alike.
      {when("principal.roles.containsAny([\"a\", \"b\"])"),
       "allow policy_0 if\n    principal.roles containsAny [\"a\", \"b\"];\n"},
      {when("principal.roles.containsAll([\"a\"])"), "allow policy_0 if\n    principal.roles containsAll [\"a\"];\n"},
      {when("[\"a\", \"b\"].containsAny(context.tags)"), "allow policy_0 if\n    context.tags containsAny [\"a\", \"b\"];\n"},
      {when("[10, 20].containsAll(context.scores) && context.ok"),
       "allow policy_0 if\n    (forall item in context.scores: (item == 10 or item == 20)) and\n        context.ok == true;\n"},
      {when("[].containsAll(context.scores)"), "allow policy_0 if\n    context.scores == [];\n"},
      // A clause that is not a boolean is an error in Cedar, and a policy
      // with an error never applies, under `when` and `unless` alike.
      {when("if true then 1 else context.a"), "allow policy_0 if\n    not _always == _;\n"},
      {"permit(principal, action, resource) unless { [true] } when { context.a };",
       "allow policy_0 if\n    not _always == _;\n"},
      {when("if false then context.a else context.b"), "allow policy_0 if\n    context.b == true;\n"},
      // An entity is in itself.
      {when("User::\"a\" in User::\"a\""), "allow policy_0 if\n    _always == _;\n"},
      // Methods of constants are constants.
      {when("decimal(\"1.23\").lessThan(decimal(\"4.5\"))"), "allow policy_0 if\n    _always == _;\n"},
      {when("decimal(\"5.0\").greaterThan(decimal(\"5.00\"))"), "allow policy_0 if\n    not _always == _;\n"},
      {when("ip(\"10.1.2.3\").isInRange(ip(\"10.0.0.0/8\"))"), "allow policy_0 if\n    _always == _;\n"},
      {when("ip(\"10.1.2.3\").isInRange(ip(\"10.1.2.4\"))"), "allow policy_0 if\n    not _always == _;\n"},
      {when("ip(\"::1\").isLoopback()"), "allow policy_0 if\n    _always == _;\n"},
      // Against the empty set the answer is known whatever the receiver holds.
      {when("principal.roles.containsAny([])"), "allow policy_0 if\n    not _always == _;\n"},
      {when("[{k: duration(\"1h\")}].containsAll([])"), "allow policy_0 if\n    _always == _;\n"},
      {when("context.src_ip.isInRange(ip(\"10.0.0.0/8\"))"),
       "allow policy_0 if\n    context.src_ip isInRange \"10.0.0.0/8\";\n"},
      {when("ip(context.src).isLoopback()"), "allow policy_0 if\n    context.src isLoopback _;\n"},
      // Equality with one IP address is membership of the range of that host alone.
      {when("context.src == ip(\"10.0.0.1\")"), "allow policy_0 if\n    context.src isInRange \"10.0.0.1/32\";\n"},
      {when("ip(\"::1\") != context.src"), "allow policy_0 if\n    not context.src isInRange \"::1/128\";\n"},
      {when("context.amount.lessThan(decimal(\"1.5\"))"), "allow policy_0 if\n    context.amount lessThan \"1.5\";\n"},
      // An index with a plain key is an attribute; an empty set is `[]`.
      {when("context[\"k\"] && context[\"a\"].b == principal[\"c\"]"),
       "allow policy_0 if\n    context.k == true and\n        context.a.b == principal.c;\n"},
      {when("principal.roles.isEmpty()"), "allow policy_0 if\n    principal.roles == [];\n"},
      // Entities in conditions mean what they mean in the scope; a value on
      // the left of a comparison moves to the right.
      {when("principal in Group::\"admins\" && resource in Folder::\"f\""),
       "allow policy_0 if\n    \"admins\" in principal.groups and\n        resource.folder == \"f\";\n"},
      {when("User::\"alice\" == principal && 5 < principal.age"),
       "allow policy_0 if\n    principal == \"alice\" and\n        principal.age > 5;\n"},
      {when("[\"JPEG\", \"PNG\"].contains(resource.kind)"),
       "allow policy_0 if\n    resource.kind in [\"JPEG\", \"PNG\"];\n"},
      {when("principal.email like \"*@example.com\""), "allow policy_0 if\n    principal.email like \"*@example.com\";\n"},
      {when("principal is User"), "allow policy_0 if\n    principal.type == \"User\";\n"},
      {when("principal is User in Group::\"g\""),
       "allow policy_0 if\n    principal.type == \"User\" and\n        \"g\" in principal.groups;\n"},
      // Strings are written with Lirn escapes.
      {when("context.s == \"a\\\"b\\\\c\\nd\\te\""), "allow policy_0 if\n    context.s == \"a\\\"b\\\\c\\nd\\te\";\n"},
      {when("context.s like \"x\\\\y\""), "allow policy_0 if\n    context.s like \"x\\\\y\";\n"},
      // if-then-else shapes.
      {when("if context.a then true else false"), "allow policy_0 if\n    context.a == true;\n"},
      {when("if context.a then false else true"), "allow policy_0 if\n    not context.a == true;\n"},
      {when("if context.a then true else context.b"), "allow policy_0 if\n    (context.a == true or context.b == true);\n"},
      {when("if context.a then context.b else false"), "allow policy_0 if\n    context.a == true and\n        context.b == true;\n"},
      {when("if context.a then context.b else context.c"),
       "allow policy_0 if\n    (context.a == true and\n        context.b == true or not context.a == true and\n        context.c == true);\n"},
      {"permit(principal is User, action, resource is Doc) when { context.a } unless { context.b };",
       "allow policy_0 if\n    principal.type == \"User\" and\n        resource.type == \"Doc\" and\n"
       "        context.a == true and\n        not context.b == true;\n"},
  };
  // Same trace-and-compare loop as in the Scope test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The expected text includes the trailing newline that ends each rule.
    EXPECT_EQ(convert(c.text), c.lirn);
  }
}

// Errors raised while translating the Cedar tree. These expectations hold the bare message,
// without the ImportError prefix that display_text adds.
TEST(CedarImport, ConversionErrors) {
  struct Case {
    std::string text;
    // Messages that quote an expression embed its debug text, the same notation the parser tests
    // print.
    std::string_view error;
  };
  // For example, principal.age + 1 cannot be a path, so the message shows
  // Add(Access(Var("principal"), "age"), Add, Int(1)). Arithmetic and negation fold only when
  // every operand is a literal.
  const Case cases[] = {
      {when("principal.age + 1 > 5"),
       "Cannot convert expression to path: Add(Access(Var(\"principal\"), \"age\"), Add, Int(1))"},
      {when("principal.x == principal.y.contains(1)"),
       "Cannot convert expression to pattern: MethodCall(Access(Var(\"principal\"), \"y\"), \"contains\", [Int(1)])"},
      {when("User::\"a\".x"), "Entity reference User::\"a\" cannot be used as a path"},
      {when("principal is User in resource.group"), "'is ... in' expects an entity reference as the group"},
      {when("principal.a + 1"), "Arithmetic '+' with non-literal operands not yet supported"},
      {when("principal.a - 1"), "Arithmetic '-' with non-literal operands not yet supported"},
      {when("principal.a * 2"), "Arithmetic '*' with non-literal operands not yet supported"},
      {when("-principal.a"), "Unary negation of non-literal not yet supported"},
      {when("context.a || 1"), "Standalone literal not supported as condition"},
      {when("context.a || \"s\""), "Standalone literal not supported as condition"},
      {when("context.a || User::\"a\""), "Standalone entity reference not supported as condition"},
      {when("User::\"a\" in Group::\"g\""), "Membership of one entity literal in another depends on the entity store"},
      {when("ip(\"1.2.3.4\")"), "Extension function 'ip' not supported"},
      {when("context.src == ip(\"10.0.0.0/8\")"), "Cannot convert expression to pattern: ExtFun(\"ip\", [Str(\"10.0.0.0/8\")])"},
      {when("context.a || [true]"), "Set literals not supported as condition"},
      {when("context.a || {a: true}"), "Record literals not supported as condition"},
      {when("principal.x.getTag(\"t\")"), "Method call '.getTag()' not supported"},
      {when("principal.x.contains(1, 2)"), "contains() expects exactly one argument"},
      {when("principal.x.containsAll()"), "containsAll() expects exactly one argument"},
      {when("principal.x.containsAny(context.y)"), "containsAny() argument must be a set literal"},
            {when("principal.x.containsAll([context.y])"), "containsAll() elements must be literals"},
      {when("principal.x.isEmpty(1)"), "isEmpty() expects no argument"},
      {when("ip(1).isIpv4()"), "ip() argument must be a path or string literal"},
      {when("ip(context.a).isInRange()"), "isInRange() expects exactly one argument"},
      {when("ip(context.a).isInRange(context.b)"), "Expected ip() call with string literal"},
      {when("ip(context.a).isInRange(ip(context.b))"), "ip() argument must be a string literal"},
      {when("decimal(context.a).lessThan(1, 2)"), "lessThan() expects exactly one argument"},
      {when("ip(context.a).lessThan(decimal(\"1.0\"))"), "Expected decimal() call, got ExtFun(\"ip\", [Access(Var(\"context\"), \"a\")])"},
      // The first error in conversion order wins: scope before clauses.
      {"permit(principal == ?principal, action, resource) when { 1 };", "Template slot '?principal' not supported"},
  };
  // Unlike convert, this calls from_cedar directly, so the structured error, with its message and
  // line, can be inspected.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto program = from_cedar(c.text);
    // ASSERT stops the case here, so error() is never read from a successful result.
    ASSERT_FALSE(program);
    EXPECT_EQ(program.error().message, c.error);
    // Conversion errors carry no line; only parser errors, as in the next test, have one.
    EXPECT_FALSE(program.error().line);
  }
}

// A syntax error in the third policy keeps its source line through the import.
TEST(CedarImport, SyntaxErrorsKeepTheirLine) {
  auto result = from_cedar_to_source("permit(principal, action, resource);\n\npermit(principal, action);");
  ASSERT_FALSE(result);
  // The line is compared with an unsigned 3, which is what this test reads for the third source
  // line.
  EXPECT_EQ(result.error().line, 3u);
  EXPECT_EQ(display_text(result.error()), "ImportError at line 3: Expected Comma, found RParen");
}

// Conditions that convert but that Lirn text cannot express are refused, so a
// successful conversion always prints as Lirn that reads back.
TEST(CedarImport, UnwritableConditions) {
  // Each case fails after conversion succeeds, when the result is checked against what Lirn text
  // can hold.
  struct Case {
    std::string text;
    std::string_view error;
  };
  // The resource scope "in Test::\"t\"" fails as 'test' because the lowercased entity type becomes
  // the attribute name, just as Folder becomes resource.folder in the Scope table. Cases also
  // cover literal receivers, unwritable names, an escaped * in a like pattern, an integer Lirn
  // cannot write exactly, and NUL in strings.
  const Case cases[] = {
      {when("ip(\"127.0.0.0/8\").isLoopback()"),
       "A method on the literal \"127.0.0.0/8\" has no Lirn form: Lirn tests attributes, not constants"},
      // Constants Cedar itself would refuse when the policy runs are not folded.
      {when("decimal(\"1e5\").lessThan(decimal(\"2.0\"))"),
       "A method on the literal \"1e5\" has no Lirn form: Lirn tests attributes, not constants"},
      {when("ip(\"1.2.3\").isIpv4()"), "A method on the literal \"1.2.3\" has no Lirn form: Lirn tests attributes, not constants"},
      {when("context has \"two words\""), "Name 'two words' cannot be written as a Lirn path segment"},
      {when("context has \"\""), "Name '' cannot be written as a Lirn path segment"},
      {when("context.test"), "Name 'test' cannot be written as a Lirn path segment"},
      {when("context.name like \"secret\\*\""), "Like pattern with an escaped '*' has no Lirn equivalent"},
      {when("context.n == 9007199254740993"), "Integer 9007199254740993 cannot be written exactly as Lirn"},
      {head("principal, action, resource in Test::\"t\""), "Name 'test' cannot be written as a Lirn path segment"},
      // Constants Cedar refuses when the policy runs are not folded.
      {when("duration(\"1m1d\").toDays() > 0"), "Cannot convert expression to path: MethodCall(ExtFun(\"duration\", [Str(\"1m1d\")]), \"toDays\", [])"},
      {when("duration(\"9999999999999999d\").toDays() > 0"),
       "Cannot convert expression to path: MethodCall(ExtFun(\"duration\", [Str(\"9999999999999999d\")]), \"toDays\", [])"},
      {when("ip(\"1.2.3\") == ip(\"1.2.3\")"), "Cannot convert expression to path: ExtFun(\"ip\", [Str(\"1.2.3\")])"},
      // A NUL has no Lirn spelling, wherever a string is printed.
      {when("context.n == \"a\\0b\""), "A string holding the character U+0000 cannot be written as Lirn"},
      {head("principal in G::\"\\0\", action, resource"),
       "A string holding the character U+0000 cannot be written as Lirn"},
      {when("context.n like \"*\\0\""), "A string holding the character U+0000 cannot be written as Lirn"},
      {when("context.r == {\"\\0\": 1}"), "A string holding the character U+0000 cannot be written as Lirn"},
      {"@id(\"a\\0\") permit(principal, action, resource);",
       "Rule name: A string holding the character U+0000 cannot be written as Lirn"},
  };
  // Same shape as ConversionErrors, but only the message is compared here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto program = from_cedar(c.text);
    ASSERT_FALSE(program);
    // A rule-name failure is prefixed "Rule name: ", while the same NUL in a condition or scope
    // gives the bare message.
    EXPECT_EQ(program.error().message, c.error);
  }
}

// The tree keeps what the conversion table builds for methods without Lirn
// syntax; the printer writes them with their method names.
TEST(CedarImport, MethodTreesAndPrinter) {
  // Runs the lower stages by hand. parse gives the Cedar tree, convert_expr translates the first
  // condition, and format_expr prints it at indent level 1, which is four spaces. This path skips
  // the printability check that makes from_cedar refuse the literal receiver below.
  auto expr = [](std::string_view text) {
    auto set = parse(when(text));
    EXPECT_TRUE(set);
    // at(0) throws if the text produced no policy or no condition.
    auto converted = convert_expr(set->policies.at(0).conditions.at(0).expr);
    if (!converted) return display_text(converted.error());
    return format_expr(*converted, 1);
  };
  // containsAny on a set attribute keeps its method name as a word operator, followed by the set
  // literal.
  EXPECT_EQ(expr("principal.roles.containsAny([\"a\", \"b\"])"), "    principal.roles containsAny [\"a\", \"b\"]");
  // An ip() call wrapping a path drops the wrapper and is written as the path itself, and the
  // range argument is written as its string.
  EXPECT_EQ(expr("ip(context.src).isInRange(ip(\"10.0.0.0/8\"))"), "    context.src isInRange \"10.0.0.0/8\"");
  // The literal receiver survives in the tree and prints with an @lit: marker. from_cedar refuses
  // this same condition in UnwritableConditions.
  EXPECT_EQ(expr("ip(\"127.0.0.0/8\").isLoopback()"), "    @lit:127.0.0.0/8 isLoopback _");
  // Decimal comparisons follow the same pattern: the decimal() wrapper is dropped on both sides,
  // and the argument is written as its string.
  EXPECT_EQ(expr("decimal(context.x).lessThanOrEqual(decimal(\"1.5\"))"), "    context.x lessThanOrEqual \"1.5\"");
}

// A long `||` or `&&` chain is flat, so it converts however long it is.
TEST(CedarImport, LongChainsConvert) {
  // 100000 appended operands plus the first give 100001. Checking the root's operand count proves
  // the chain stays one flat node instead of a deeply nested tree.
  for (const std::string_view op : {" || ", " && "}) {
    std::string expr = "context.a";
    for (int i = 0; i < 100000; ++i) expr.append(op).append("context.b");
    auto program = from_cedar(when(expr));
    ASSERT_TRUE(program) << program.error().message;
    // The body is read from the first rule. std::get throws if the root is not the expected Or or
    // And, and that fails the test.
    const auto& body = *program->rules.at(0).body;
    const auto size = op == " || " ? std::get<ExprAst::Or>(body.node).operands.size()
                                   : std::get<ExprAst::And>(body.node).operands.size();
    EXPECT_EQ(size, 100001u);
  }
}

// Nested if-then-else conditions would double the tree at every level.
TEST(CedarImport, ConditionSizeIsBounded) {
  // Each of the 40 levels puts the previous expression in the condition. A general if-then-else
  // prints as "(c and t or not c and e)", so the condition appears twice and the tree doubles per
  // level, giving 2^40 copies. The size guard stops this long before that.
  std::string expr = "context.a";
  for (int i = 0; i < 40; ++i) expr = "if (" + expr + ") then context.b else context.c";
  auto program = from_cedar(when(expr));
  ASSERT_FALSE(program);
  // The guard reports its limit in the message, so the failure is an error value and not exhausted
  // memory or time.
  EXPECT_EQ(program.error().message, "Condition too large to convert (more than 100000 nodes)");
}

// Each general if-then-else adds a parenthesised level in Lirn; past the Lirn
// parser's limit the conversion fails rather than printing unreadable text.
TEST(CedarImport, LirnNestingIsBounded) {
  // Here the previous expression goes into the then branch, which appears once in the translation.
  // Size grows linearly, while each level adds one parenthesised group.
  auto nested_ifs = [](int n) {
    std::string expr = "context.b";
    for (int i = 0; i < n; ++i) expr = "if context.a then " + expr + " else context.c";
    return when(expr);
  };
  // The boundary lies between 253 levels, which still print, and 254, which are refused with the
  // limit of 256 named in the message.
  EXPECT_TRUE(from_cedar(nested_ifs(253)));
  auto program = from_cedar(nested_ifs(254));
  ASSERT_FALSE(program);
  EXPECT_EQ(program.error().message, "Condition nested too deeply to write as Lirn (max 256)");
}

}  // namespace
}  // namespace lirn::cedar
