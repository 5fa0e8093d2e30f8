/*
 * Evaluates compiled rules against JSON requests. `holds` compiles a single rule, applies it once
 * without a ShapeCache and twice through one, and fails if those answers disagree. `check` runs a
 * table of such cases. Other tests call dispatch_op directly for operators the rule syntax cannot
 * express, combine rules with `decide`, and evaluate requests nested 200000 levels deep.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "lirn/semantics/compiler.hpp"
#include "lirn/syntax/json/text.hpp"
#include "lirn/semantics/rule.hpp"

namespace lirn {
namespace {

// Whether the single rule `allow r if CONDITION;` (after `preamble`) applies,
// with and without a shape cache (which must agree).
testing::AssertionResult holds(std::string_view condition, std::string_view request,
                               std::string_view preamble = "") {
  // The preamble goes before the rule, so a schema or assertions can be declared ahead of it.
  auto policy = compile(std::string(preamble) + " allow r if " + std::string(condition) + ";");
  if (!policy) return testing::AssertionFailure() << "compile: " << policy.error().message;
  const Rule& rule = policy->rules.at(0);
  const Json parsed = parse_json(request);
  // The uncached answer is the reference that both cached calls must match.
  const bool plain = applies(rule, parsed);
  // Through a shape cache, once filling it and once reading it back.
  ShapeCache shapes;
  // The first cached call fills the cache and the second reads it back, so both the store path and
  // the lookup path are checked.
  if (applies(rule, parsed, shapes) != plain || applies(rule, parsed, shapes) != plain) {
    return testing::AssertionFailure() << "a shape cache changes the answer";
  }
  if (plain) return testing::AssertionSuccess();
  // The failure carries no message. `check` uses only the boolean value, and compares it with the
  // expected result.
  return testing::AssertionFailure();
}

struct EvalCase {
  std::string_view condition;
  std::string_view request;
  bool expected;
};

void check(const EvalCase* begin, const EvalCase* end, std::string_view preamble = "") {
  for (const EvalCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(std::string(c->condition) + " on " + std::string(c->request));
    // Converting to bool drops the message. A compile failure therefore counts as `false`, and
    // passes any case that expects false.
    EXPECT_EQ(static_cast<bool>(holds(c->condition, c->request, preamble)), c->expected);
  }
}

TEST(Evaluation, ComparisonsAndMissingValues) {
  // Ordered comparisons accept an integer and a float together, but equality does not. Example: 5
  // == 5.0 is false, while 5.0 >= 5 is true. A string is never ordered against a number. An entity
  // object with an `id` equals that id's string, but numeric id 7 does not equal "7".
  const EvalCase cases[] = {
      // A missing value is neither equal nor unequal; `not` turns false to true.
      {"principal.age != 30", R"({})", false},
      {"not (principal.age == 30)", R"({})", true},
      {"principal.age == 30", R"({"principal": "bob"})", false},
      {"principal.active", R"({"principal": {"active": true}})", true},
      {"principal.active", R"({"principal": {"active": "true"}})", false},
      // Integers and floats are never equal; ordering compares by value.
      {"resource.size == 5", R"({"resource": {"size": 5.0}})", false},
      {"resource.size == 5", R"({"resource": {"size": 5}})", true},
      {"resource.size >= 5", R"({"resource": {"size": 5.0}})", true},
      {"resource.size < 10", R"({"resource": {"size": 5.5}})", true},
      {"resource.size < 10", R"({"resource": {"size": "5"}})", false},
      {"resource.size > -1", R"({"resource": {"size": 0}})", true},
      {"resource.size <= resource.limit", R"({"resource": {"size": 3, "limit": 2.5}})", false},
      // An entity given by id equals its id string, either way round.
      {"principal == \"alice\"", R"({"principal": "alice"})", true},
      {"principal == \"alice\"", R"({"principal": {"id": "alice", "role": "x"}})", true},
      {"principal != \"alice\"", R"({"principal": {"id": "alice"}})", false},
      {"principal == \"7\"", R"({"principal": {"id": 7}})", false},
      {"principal.owner == resource.owner",
       R"({"principal": {"owner": "a"}, "resource": {"owner": {"id": "a"}}})", true},
      // Structural patterns.
      {"resource == {kind: \"doc\"}", R"({"resource": {"kind": "doc", "id": 1}})", true},
      {"resource == {kind: \"doc\", owner: _}", R"({"resource": {"kind": "doc"}})", false},
      {"resource.pair == [1, _]", R"({"resource": {"pair": [1, "x"]}})", true},
      {"resource.pair == [1, _]", R"({"resource": {"pair": [1]}})", false},
      {"resource.pair != [1, _]", R"({"resource": {"pair": [1]}})", true},
      {"resource has owner", R"({"resource": {"owner": null}})", true},
      {"principal has email", R"({"principal": {}})", false},
      {"resource.name like \"*.pdf\"", R"({"resource": {"name": "report.pdf"}})", true},
      {"resource.name like \"*.PDF\"", R"({"resource": {"name": "report.pdf"}})", false},
      {"doc: read", R"({"action": "read"})", true},
      {"doc: read", R"({"action": {"id": "read"}})", true},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(Evaluation, Membership) {
  // A string on the right side is not treated as a set, and `in []` never holds. The list `[1, x]`
  // holds the bare name as null, so a null value is a member. When both sides are paths,
  // membership is tried either way round, and then equality.
  const EvalCase cases[] = {
      {"\"admin\" in principal.roles", R"({"principal": {"roles": ["user", "admin"]}})", true},
      {"\"admin\" in principal.roles", R"({"principal": {"roles": "admin"}})", false},
      {"\"admin\" in principal.roles", R"({"principal": {"roles": []}})", false},
      {"{id: \"a\"} in resource.items", R"({"resource": {"items": [{"id": "a", "n": 1}]}})", true},
      {"principal.role in [\"a\", \"b\"]", R"({"principal": {"role": "b"}})", true},
      {"principal.role in [\"a\", \"b\"]", R"({"principal": {"role": "c"}})", false},
      {"principal.role in []", R"({"principal": {"role": "c"}})", false},
      {"principal.n in [1, x]", R"({"principal": {"n": null}})", true},
      // A path on both sides: membership either way round, or equality.
      {"principal.id in resource.owners", R"({"principal": {"id": "a"}, "resource": {"owners": ["b", "a"]}})", true},
      {"principal.id in resource.owners", R"({"principal": {"id": "a"}, "resource": {"owners": "a"}})", true},
      {"principal.delegates in resource.owner", R"({"principal": {"delegates": ["x", "y"]}, "resource": {"owner": "y"}})", true},
      {"principal.id in resource.owners", R"({"principal": {"id": "a"}, "resource": {"owners": ["b"]}})", false},
      {"principal.id in resource.owners", R"({"principal": {"id": "a"}})", false},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(Evaluation, QuantifiersAndBindings) {
  // `forall` over an empty array holds, but a missing or non-array collection makes both
  // quantifiers false. An object's values are not iterated.
  const EvalCase cases[] = {
      {"forall t in resource.tags: t == \"x\"", R"({"resource": {"tags": []}})", true},
      {"forall t in resource.tags: t == \"x\"", R"({"resource": {"tags": ["x", "x"]}})", true},
      {"forall t in resource.tags: t == \"x\"", R"({"resource": {"tags": ["x", "y"]}})", false},
      {"forall t in resource.tags: t == \"x\"", R"({"resource": {}})", false},
      {"forall t in resource.tags: t == \"x\"", R"({"resource": {"tags": "x"}})", false},
      {"exists t in resource.tags: t == \"x\"", R"({"resource": {"tags": []}})", false},
      {"exists t in resource.tags: t == \"x\"", R"({"resource": {"tags": ["y", "x"]}})", true},
      {"exists t in resource.tags: t == \"x\"", R"({"resource": {"tags": {"a": "x"}}})", false},
      // A binding hides a request key of the same name, as the first segment only.
      {"exists x in resource.items: x.id == 7", R"({"x": {"id": 1}, "resource": {"items": [{"id": 7}]}})", true},
      {"exists o in resource.owners: o == principal.id",
       R"({"principal": {"id": "b"}, "resource": {"owners": ["a", "b"]}})", true},
      {"exists k in principal.keys: resource.acl[k] == true",
       R"({"principal": {"keys": ["r", "w"]}, "resource": {"acl": {"w": true}}})", true},
      // The inner binding shadows the outer one in the inner body only.
      {"forall x in a: (exists x in x.items: x == 1) and x.ok",
       R"({"a": [{"items": [2, 1], "ok": true}]})", true},
      {"forall x in a: (exists x in x.items: x == 1) and x.ok",
       R"({"a": [{"items": [1], "ok": false}]})", false},
      {"forall x in a: (exists x in x.items: x == 1) and x.ok",
       R"({"a": [{"items": [2], "ok": true}]})", false},
      {"forall g in principal.groups: exists m in g.members: m == principal.id",
       R"({"principal": {"id": "p", "groups": [{"members": ["p"]}, {"members": ["q", "p"]}]}})", true},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(Evaluation, IsChecksCompareShapes) {
  const std::string_view schema =
      "mod { abstract Named { name String } actor User is Named { age Long, nick? String }"
      " resource Doc { owner User, tags Set<String> } resource Any { note? String } }";
  // User inherits `name` from Named, and `nick` is optional. Doc's `owner` carries User's shape as
  // a nested shape, so an owner without `age` fails. A null `name` has the Null tag, which does
  // not match String.
  const EvalCase cases[] = {
      {"principal is User", R"({"principal": {"name": "a", "age": 3, "x": true}})", true},
      {"principal is User", R"({"principal": {"name": "a"}})", false},
      {"principal is User", R"({"principal": {"name": "a", "age": "3"}})", false},
      {"principal is User", R"({"principal": {"name": null, "age": 3}})", false},
      {"principal is User", R"({"principal": "a"})", false},
      {"principal is User", R"({})", false},
      // Two checks of one value against different types (one shape, cached).
      {"not (principal is User) and principal is Named", R"({"principal": {"name": "a"}})", true},
      {"resource is Doc", R"({"resource": {"owner": {"name": "a", "age": 1}, "tags": []}})", true},
      {"resource is Doc", R"({"resource": {"owner": {"name": "a"}, "tags": []}})", false},
      {"resource is Any", R"({"resource": 5})", true},
      // Inside a quantifier the path is looked up from the request root.
      {"forall x in resource.items: x is Named",
       R"({"resource": {"items": [1, 2]}, "x": {"name": "n"}})", true},
      {"forall x in resource.items: x is Named", R"({"resource": {"items": [{"name": "n"}]}})",
       false},
  };
  check(std::begin(cases), std::end(cases), schema);
}

// Operators the policy syntax cannot write (they come from converted Cedar
// policies), applied directly.
TEST(Evaluation, DispatchesConvertedOperators) {
  struct OpCase {
    ConditionOp op;
    std::string_view value;
    std::string_view literal;
    bool expected;
  };
  // Cases show these behaviours. An out-of-range prefix such as /33 gives false, not an error. A
  // non-string value fails the address predicates. `[1]` and `[1.0]` share no element. A
  // non-string literal makes `like` false. `Forall` is false through dispatch even on an empty
  // array.
  const OpCase cases[] = {
      {ConditionOp::ContainsAll, R"(["a", "b", "c"])", R"(["c", "a"])", true},
      {ConditionOp::ContainsAll, R"(["a"])", R"(["a", "b"])", false},
      {ConditionOp::ContainsAll, R"(["a"])", R"([])", true},
      {ConditionOp::ContainsAll, R"("a")", R"(["a"])", false},
      {ConditionOp::ContainsAny, R"(["a", "b"])", R"(["x", "b"])", true},
      {ConditionOp::ContainsAny, R"(["a"])", R"([])", false},
      {ConditionOp::ContainsAny, R"([1])", R"([1.0])", false},
      {ConditionOp::IsInRange, R"("10.1.2.3")", R"("10.0.0.0/8")", true},
      {ConditionOp::IsInRange, R"("10.1.2.3")", R"("10.0.0.0/33")", false},
      {ConditionOp::IsInRange, R"(["10.1.2.3"])", R"("10.0.0.0/8")", false},
      {ConditionOp::IsIpv4, R"("10.1.2.3")", "null", true},
      {ConditionOp::IsIpv4, R"("::1")", "null", false},
      {ConditionOp::IsIpv6, R"("::1")", "null", true},
      {ConditionOp::IsLoopback, R"("127.10.0.1")", "null", true},
      {ConditionOp::IsMulticast, R"("ff02::1")", "null", true},
      {ConditionOp::IsMulticast, "224", "null", false},
      {ConditionOp::DecimalLessThan, R"("1.5")", R"("2")", true},
      {ConditionOp::DecimalLessThan, "1.5", R"("2.0")", true},
      {ConditionOp::DecimalLessThan, R"("abc")", R"("2")", false},
      {ConditionOp::DecimalLessThanOrEqual, R"("1.10")", R"("1.1")", true},
      {ConditionOp::DecimalGreaterThan, R"("nan")", R"("1")", false},
      {ConditionOp::DecimalGreaterThanOrEqual, "3", "3", true},
      {ConditionOp::Like, R"("abc")", R"("a*c*")", true},
      {ConditionOp::Like, R"("abc")", "1", false},
      {ConditionOp::Has, "null", "null", true},
      {ConditionOp::Forall, "[]", "null", false},
  };
  for (const OpCase& c : cases) {
    SCOPED_TRACE(std::string(debug_text(c.op)) + " " + std::string(c.value) + " " +
                 std::string(c.literal));
    // The expected side is always a literal pattern here, built from parsed JSON text.
    Pattern literal{Pattern::Literal{parse_json(c.literal)}};
    EXPECT_EQ(dispatch_op(c.op, parse_json(c.value), literal), c.expected);
  }
  // Operators that need a literal are false for any other pattern; address
  // predicates ignore the pattern.
  const Pattern wildcard{Pattern::Wildcard{}};
  EXPECT_FALSE(dispatch_op(ConditionOp::Lt, Json(1), wildcard));
  EXPECT_FALSE(dispatch_op(ConditionOp::ContainsAny, parse_json("[1]"), wildcard));
  EXPECT_TRUE(dispatch_op(ConditionOp::IsIpv4, Json("1.2.3.4"), wildcard));
  // With a wildcard pattern, `in` holds exactly when the array has at least one element: it is
  // false for an empty array and true for `[0]`.
  EXPECT_FALSE(dispatch_op(ConditionOp::In, Json::array(), wildcard));
  EXPECT_TRUE(dispatch_op(ConditionOp::In, parse_json("[0]"), wildcard));
}

// The comparison words as written in a rule: a written list is an array
// pattern, not a literal, and must still be compared item by item.
TEST(Evaluation, ComparisonWordsAsWritten) {
  // `"a"` on its own is a string, not a list, so containsAny against it is false.
  const EvalCase cases[] = {
      {R"(principal.roles containsAny ["a", "b"])", R"({"principal": {"roles": ["b", "c"]}})", true},
      {R"(principal.roles containsAny ["a", "b"])", R"({"principal": {"roles": ["c"]}})", false},
      {R"(principal.roles containsAll ["a", "b"])", R"({"principal": {"roles": ["b", "x", "a"]}})", true},
      {R"(principal.roles containsAll ["a", "b"])", R"({"principal": {"roles": ["a"]}})", false},
      {R"(principal.roles containsAny ["a"])", R"({"principal": {"roles": "a"}})", false},
      {R"(context.src isInRange "10.0.0.0/8")", R"({"context": {"src": "10.1.2.3"}})", true},
      {R"(principal.age greaterThan "5")", R"({"principal": {"age": "7"}})", true},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(Decision, DenyOverridesAndDefaultsToDeny) {
  struct DecisionCase {
    std::string_view source;
    std::string_view request;
    Effect expected;
  };
  // An empty policy denies. Any matching deny wins, whether it comes before or after an allow.
  // Allows that fail to match, or that share a name, do not change this.
  const DecisionCase cases[] = {
      {"", "{}", Effect::Deny},
      {"allow r;", "{}", Effect::Allow},
      {"deny d if principal.banned; allow r;", R"({"principal": {"banned": true}})", Effect::Deny},
      {"allow r; deny d if principal.banned;", R"({"principal": {"banned": true}})", Effect::Deny},
      {"allow r; deny d if principal.banned;", R"({"principal": {"banned": false}})", Effect::Allow},
      {"deny d if principal.banned;", R"({})", Effect::Deny},
      {"allow a if x == 1; allow b if x == 2;", R"({"x": 2})", Effect::Allow},
      {"allow a if x == 1; allow b if x == 2;", R"({"x": 3})", Effect::Deny},
      {"allow a; allow a; deny a if x;", R"({"x": true})", Effect::Deny},
  };
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.source);
    auto policy = compile(c.source);
    ASSERT_TRUE(policy.has_value()) << policy.error().message;
    EXPECT_EQ(decide(*policy, parse_json(c.request)), c.expected);
  }
}

// Request values nested far deeper than any call stack: every operator and
// the `is` check must answer without walking them recursively.
TEST(Evaluation, DeeplyNestedRequestValues) {
  // The value is built iteratively, moving the inner value into a new wrapper object each time, so
  // construction uses no deep recursion.
  auto nested = [](std::size_t depth) {
    Json value = 1;
    for (std::size_t i = 0; i < depth; ++i) {
      Json wrapper = Json::object();
      wrapper["a"] = std::move(value);
      value = std::move(wrapper);
    }
    return value;
  };
  Json request = Json::object();
  request["principal"] = nested(200000);
  request["resource"] = nested(200000);
  // The request strings are unused; every case reads the shared `request` built above. `principal
  // is T` holds because T's own `a` field has no nested shape, so only the top-level `a` must be
  // an object. Ordering between objects is false.
  const EvalCase cases[] = {
      {"principal == resource", "", true},
      {"principal != resource", "", false},
      {"principal in resource", "", true},
      {"principal.a.a == {a: {a: _}}", "", true},
      {"principal is T", "", true},
      {"principal.a <= resource", "", false},
  };
  auto policy_for = [](std::string_view condition) {
    // The schema declares T with a field of its own type, to give the `is` case a recursive type
    // to check against.
    return compile("mod { resource T { a T } } allow r if " + std::string(condition) + ";");
  };
  for (const EvalCase& c : cases) {
    SCOPED_TRACE(c.condition);
    auto policy = policy_for(c.condition);
    ASSERT_TRUE(policy.has_value()) << policy.error().message;
    // The shared request is passed directly to applies, without a ShapeCache, since it has no text
    // form to parse.
    EXPECT_EQ(applies(policy->rules.at(0), request), c.expected);
  }
}

}  // namespace
}  // namespace lirn
