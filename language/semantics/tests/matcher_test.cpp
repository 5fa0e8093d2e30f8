/*
 * Checks match_ref_inner, which decides whether a parsed JSON value fits a Pattern tree built from
 * literals, wildcards, objects, arrays and path references. The small builders below assemble
 * patterns. Each table case parses its value text and compares the matcher's answer with the
 * expected flag, and a second test pushes nesting depth to 100000.
 */
#include <gtest/gtest.h>

#include <string>

#include "lirn/syntax/json/text.hpp"
#include "lirn/semantics/operators.hpp"
#include "lirn/semantics/pattern.hpp"

namespace lirn {
namespace {

// Builds a literal pattern from JSON text; the table expects literal 1 not to match 1.0, so
// literals are not compared by numeric value alone.
Pattern lit(const char* json) { return Pattern{Pattern::Literal{parse_json(json)}}; }
Pattern any() { return Pattern{Pattern::Wildcard{}}; }
Pattern obj(std::vector<std::pair<std::string, Pattern>> entries) { return Pattern{Pattern::Object{std::move(entries)}}; }
Pattern arr(std::vector<Pattern> items) { return Pattern{Pattern::Array{std::move(items)}}; }

TEST(MatchRefInner, Table) {
  struct Case {
    const char* value;
    Pattern pattern;
    bool matches;
  };
  // Object patterns need only their listed keys, so extra keys are allowed and a missing key
  // fails. Array patterns need exactly as many items as the pattern lists. A path-reference
  // pattern fails in both cases here.
  const Case cases[] = {
      {R"({"a": 1, "b": 2})", obj({{"a", lit("1")}}), true},
      {R"({"a": 1, "b": 2})", obj({{"c", any()}}), false},
      {R"({"a": 1.0})", obj({{"a", lit("1")}}), false},
      {R"({"a": null})", obj({{"a", any()}}), true},
      {"{}", obj({}), true},
      {"[]", obj({}), false},
      {"[1, 2]", arr({lit("1"), any()}), true},
      {"[1, 2]", arr({lit("1")}), false},
      {"[1, 2]", arr({lit("1"), lit("3")}), false},
      {R"({"x": [1, {"y": "z"}]})", obj({{"x", arr({any(), obj({{"y", lit(R"("z")")}})})}}), true},
      {R"("alice")", lit(R"("alice")"), true},
      {R"({"id": "alice"})", lit(R"("alice")"), false},  // no entity-id rule here
      {"5", any(), true},
      {"5", Pattern{Pattern::Wildcard{"captured"}}, true},
      {"5", Pattern{Pattern::PathRef{Path::parse("a")}}, false},
      {R"({"a": 5})", obj({{"a", Pattern{Pattern::PathRef{Path::parse("a")}}}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(match_ref_inner(parse_json(c.value), c.pattern), c.matches);
  }
}

// Wraps the literal 1 in 100000 single-item array patterns and parses a text of the same depth, so
// both sides of the match are that deep.
TEST(MatchRefInner, DeepPatternDoesNotOverflowTheStack) {
  constexpr int kDepth = 100000;
  Pattern pattern = lit("1");
  for (int i = 0; i < kDepth; ++i) {
    Pattern::Array wrapper;
    wrapper.items.push_back(std::move(pattern));
    pattern = Pattern{std::move(wrapper)};
  }
  const std::string text = std::string(kDepth, '[') + "1" + std::string(kDepth, ']');
  EXPECT_TRUE(match_ref_inner(parse_json(text), pattern));
  // Patterns own their children through vectors; unwind by hand so that the
  // test's own clean-up does not recurse this deep.
  while (auto* array = std::get_if<Pattern::Array>(&pattern.node)) {
    // Moving the child out before assigning keeps it alive while the old wrapper that owned it is
    // destroyed, so each pass frees only one shallow node.
    Pattern inner = std::move(array->items.front());
    pattern = std::move(inner);
  }
}

}  // namespace
}  // namespace lirn
