#include "lirn/semantics/compiler.hpp"
#include "lirn/syntax/parser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lirn {
namespace {

// The compiled rules of a file as one line per rule: "Allow name: condition".
std::string rendered(std::string_view source) {
  // Builds the expected text: the error message on failure, otherwise one line per rule. The tests
  // compare this against the output of compile.
  auto policy = compile(source);
  if (!policy) return "error: " + policy.error().message;
  std::string out;
  for (const Rule& rule : policy->rules) {
    if (!out.empty()) out += "\n";
    out += std::string(debug_text(rule.effect)) + " " + rule.name;
    // A rule without a condition prints only its effect and name, for example "Allow everyone".
    if (rule.condition) out += ": " + debug_text(*rule.condition);
  }
  return out;
}

struct Case {
  std::string_view source;
  std::string_view expected;
};

// The expectations show several rules. An unnamed rule is named after its effect. A bare path
// compares with true. `doc: owner` compares `action`. A bare name or `_` inside a list renders as
// null. A literal on the left of `in` moves to the right as the pattern. A path on the right
// becomes an `&` reference.
TEST(Compiler, TranslatesEachConditionForm) {
  const Case cases[] = {
      {"allow everyone;", "Allow everyone"},
      {"deny;", "Deny deny"},
      {"allow r if a == 1;", "Allow r: a == 1"},
      {"allow r if a == 1 and b != 2.5 or not c < 3;",
       "Allow r: or(and(a == 1, b != 2.5), not(c < 3))"},
      {"allow r if admin;", "Allow r: admin == true"},
      {"allow r if doc: owner;", "Allow r: action == \"owner\""},
      {"allow r if resource.kind in [1, x, _, \"a\"];",
       "Allow r: resource.kind in [1,null,null,\"a\"]"},
      {"allow r if \"admin\" in principal.roles;", "Allow r: principal.roles in \"admin\""},
      {"allow r if principal.id in resource.owners;",
       "Allow r: resource.owners in &principal.id"},
      {"allow r if resource has owner;", "Allow r: resource.owner has _"},
      {"allow r if resource.name like \"*.pdf\";", "Allow r: resource.name like \"*.pdf\""},
      {"allow r if forall t in resource.tags: t != \"secret\";",
       "Allow r: forall t in resource.tags: t != \"secret\""},
      {"allow r if exists o in resource.owners: o.id == principal.id;",
       "Allow r: exists o in resource.owners: o.id == &principal.id"},
      // Object keys come out ordered, the last of a repeated key wins.
      {"allow r if resource == {b: 1, a: _, b: who};", "Allow r: resource == {a: _, b: ?who}"},
      {"allow r if resource.pair == [1, _];", "Allow r: resource.pair == [1, _]"},
      {"allow a; deny a if x == 1; allow b;", "Allow a\nDeny a: x == 1\nAllow b"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE attaches the source to any failure in this iteration, so the case that failed
    // is identifiable.
    SCOPED_TRACE(c.source);
    EXPECT_EQ(rendered(c.source), c.expected);
  }
}

// Each use of an assertion receives its own copy of the body, which is why `admin and admin`
// renders the comparison twice.
TEST(Compiler, InlinesAssertionsAtEveryUse) {
  const Case cases[] = {
      {"assert admin if principal.role == \"admin\"; allow r if admin and admin;",
       "Allow r: and(principal.role == \"admin\", principal.role == \"admin\")"},
      {"assert x if p == 1; allow r if x == true;", "Allow r: p == 1"},
      {"assert x if p == 1; allow r if not x;", "Allow r: not(p == 1)"},
      // Only the bare-name form `x == true` refers to the assertion.
      {"assert x if p == 1; allow r if x != true;", "Allow r: x != true"},
      {"assert x if p == 1; allow r if x == false;", "Allow r: x == false"},
      {"assert x if p == 1; allow r if x.y == true;", "Allow r: x.y == true"},
      // The later of two equal names wins; assertions may nest and follow their use.
      {"assert x if p == 1; assert x if p == 2; allow r if x;", "Allow r: p == 2"},
      {"allow r if outer; assert outer is inner or q; assert inner if p > 0;",
       "Allow r: or(p > 0, q == true)"},
      // Names of rules are not assertions.
      {"allow x if p == 1; allow r if x;", "Allow x: p == 1\nAllow r: x == true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(rendered(c.source), c.expected);
  }
}

// `is` must name a declared type with exact spelling, so `doc` does not find `Doc`. Inherited
// fields count toward the rendered total: User's 2 fields are `name` from Named plus `age`.
TEST(Compiler, BindsIsChecksToDeclaredShapes) {
  const Case cases[] = {
      {"mod { resource Doc { title String, pages Long } } allow r if resource is Doc;",
       "Allow r: resource is shape(2 fields)"},
      {"mod { abstract Named { name String } actor User is Named { age Long } }"
       " allow r if principal is User;",
       "Allow r: principal is shape(2 fields)"},
      {"allow r if resource is Document;", "error: unknown type `Document` in `is` expression"},
      {"mod { resource Doc; } allow r if resource is doc;",
       "error: unknown type `doc` in `is` expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(rendered(c.source), c.expected);
  }
}

// Errors from compilation, as opposed to parsing, carry line and column 0 and no found token. A
// cycle reports the first name reached twice. In a→b→c→b, that name is `b`.
TEST(Compiler, ReportsTheFirstErrorWithoutPosition) {
  const Case cases[] = {
      {"assert a if a; allow r if a;", "circular assertion reference: `a` references itself"},
      {"assert a if b; assert b if a; allow r if a;",
       "circular assertion reference: `a` references itself"},
      {"assert a if b; assert b if c; assert c if b; allow r if a;",
       "circular assertion reference: `b` references itself"},
      // One bad rule fails the file; the first failing rule decides the message.
      {"allow ok if p == 1; allow bad if resource is X; allow worse if y;"
       " assert y if y;",
       "unknown type `X` in `is` expression"},
      {"allow r if forall t in ts: t is T and u;", "unknown type `T` in `is` expression"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    auto policy = compile(c.source);
    // ASSERT ends this case before error() is read, so a policy that compiled is never treated as
    // an error.
    ASSERT_FALSE(policy.has_value());
    EXPECT_EQ(policy.error().message, c.expected);
    EXPECT_EQ(policy.error().line, 0u);
    EXPECT_EQ(policy.error().column, 0u);
    EXPECT_FALSE(policy.error().found.has_value());
  }
}

// The whole error value must match the parser's own, position and found token included.
TEST(Compiler, PassesParseErrorsThrough) {
  const std::string_view source = "allow r if ;";
  auto policy = compile(source);
  auto parsed = Parser::parse(source);
  ASSERT_FALSE(policy.has_value());
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(policy.error(), parsed.error());
}

// Assertions chained far beyond the parser's own nesting limit, and
// assertions that double in size at each step, must fail cleanly rather than
// exhaust the stack or memory.
TEST(Compiler, BoundsWhatInliningCanBuild) {
  // Each assertion negates the next one, so expanding a0 would nest 5000 `not` levels. This is
  // well past the 1024 depth limit.
  std::string chain;
  for (int i = 0; i < 5000; ++i) {
    chain += "assert a" + std::to_string(i) + " if not a" + std::to_string(i + 1) + ";\n";
  }
  chain += "allow r if a0;";
  EXPECT_EQ(rendered(chain), "error: condition nesting depth exceeded (max 1024)");

  std::string doubling = "assert a0 if p == 1;\n";
  // Each a_i uses a_(i-1) twice, so a39 would expand to 2^39 copies of `p == 1`. The node limit
  // must stop this before it is built.
  for (int i = 1; i < 40; ++i) {
    doubling += "assert a" + std::to_string(i) + " if a" + std::to_string(i - 1) + " and a" +
                std::to_string(i - 1) + ";\n";
  }
  doubling += "allow r if a39;";
  EXPECT_EQ(rendered(doubling), "error: compiled conditions too large (max " +
                                    std::to_string(kMaxConditionNodes) + " conditions)");
}

}  // namespace
}  // namespace lirn

namespace lirn {
namespace {

// The visiting set names the assertions being expanded: a name already in it
// is a cycle, and every expansion leaves the set as it found it.
TEST(Compiler, VisitingSetIsRestoredAfterExpansion) {
  auto program = Parser::parse("assert a if b and p == 1; assert b if q == 2; allow r if a;");
  ASSERT_TRUE(program.has_value());
  AssertionMap asserts;
  // The map points into `program`, so `program` must outlive every use of `asserts`.
  for (const AssertDef& assertion : program->asserts) asserts[assertion.name] = &assertion.body;
  const TypeRegistry registry;
  const ExprAst& body = *program->rules.at(0).body;

  // Starting with an unrelated name shows that expansion removes only the names it added itself.
  VisitingSet visiting{"other"};
  auto compiled = compile_expr_inner(body, asserts, registry, visiting);
  ASSERT_TRUE(compiled.has_value());
  // `a` expands to `and(b, p == 1)`, and `b` then expands to `q == 2`.
  EXPECT_EQ(debug_text(*compiled), "and(q == 2, p == 1)");
  EXPECT_EQ(visiting, VisitingSet{"other"});

  // Pre-seeding `b` makes the expansion of `a` meet `b` as a cycle. After the failure the set must
  // still hold exactly `b`.
  visiting = {"b"};
  auto cyclic = compile_expr_inner(body, asserts, registry, visiting);
  ASSERT_FALSE(cyclic.has_value());
  EXPECT_EQ(cyclic.error().message, "circular assertion reference: `b` references itself");
  EXPECT_EQ(visiting, VisitingSet{"b"});
}

}  // namespace
}  // namespace lirn
