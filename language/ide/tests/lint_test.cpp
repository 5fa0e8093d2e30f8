/*
 * Tests the forall lint in three layers: path helpers, warnings from `lint_items` over grammar
 * parses, and editor diagnostics from `lint_diagnostics`. `path_of` builds paths from short
 * segment texts, and `parse_ok` turns a source into top-level items while failing the test on any
 * parse error. The cases pin down when a `forall` counts as guarded: another member of the same
 * `and` chain must test the very same path, through `has`, a comparison, `in`, `like` or the bare
 * path. Warnings come out rule by rule, in source order. Each diagnostic's range covers only its
 * `forall` keyword, counted in bytes.
 */
#include "lirn/ide/lint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

// A path from "a", "[3]" (index) and "[v]" (variable) segment texts.
PathAst path_of(std::initializer_list<std::string_view> segments) {
  PathAst path;
  for (std::string_view s : segments) {
    PathSegmentAst seg;
    // "[3]" has size 3, starts with '[' and has a digit second, so it becomes Index 3. "[v]"
    // becomes Variable "v". Any other text, including "[" or "[]" (size 2 or less), is kept whole
    // as a Field. The cast to unsigned char keeps `std::isdigit` defined for bytes above 127.
    if (s.size() > 2 && s.front() == '[' && std::isdigit(static_cast<unsigned char>(s[1]))) {
      // substr(1, size - 2) strips both brackets: "[12]" gives "12", which stoull reads as 12.
      seg.node = PathSegmentAst::Index{std::stoull(std::string(s.substr(1, s.size() - 2)))};
    } else if (s.size() > 2 && s.front() == '[') {
      seg.node = PathSegmentAst::Variable{std::string(s.substr(1, s.size() - 2))};
    } else {
      seg.node = PathSegmentAst::Field{std::string(s)};
    }
    path.segments.push_back(std::move(seg));
  }
  return path;
}

// EXPECT rather than ASSERT, so a bad source records a failure and the test goes on with an empty
// item list.
std::vector<grammar::TopLevelItem> parse_ok(std::string_view source) {
  auto parsed = grammar::parse_grammar(source);
  EXPECT_TRUE(parsed.program.has_value() && parsed.errors.empty()) << source;
  return parsed.program ? std::move(parsed.program->items) : std::vector<grammar::TopLevelItem>{};
}

TEST(Lint, PathPrefixAndPathText) {
  // An empty path is a prefix of every path and a path is a prefix of itself. Segments must match
  // in kind as well as text, so Variable "k" is not Field "k".
  EXPECT_TRUE(is_path_prefix(path_of({}), path_of({"a"})));
  EXPECT_TRUE(is_path_prefix(path_of({"a"}), path_of({"a", "b"})));
  EXPECT_TRUE(is_path_prefix(path_of({"a", "[0]"}), path_of({"a", "[0]"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "b"}), path_of({"a"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "[0]"}), path_of({"a", "[1]"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "[k]"}), path_of({"a", "k"})));  // same name, other kind

  // Every segment is joined with ".", brackets included: "items.[0].[k]", not "items[0][k]".
  EXPECT_EQ(render_path_text(path_of({"resource", "tags"})), "resource.tags");
  EXPECT_EQ(render_path_text(path_of({"items", "[0]", "[k]"})), "items.[0].[k]");
  EXPECT_EQ(render_path_text(path_of({"[2]"})), "[2]");
}

TEST(Lint, WarningMessageAndSuggestion) {
  const auto warnings = lint_items(parse_ok(R"(allow r if forall t in resource.tags: t == "a";)"));
  ASSERT_EQ(warnings.size(), 1u);
  const LintWarning& w = warnings[0];
  EXPECT_EQ(w.code, "W001");
  EXPECT_EQ(w.message,
            "forall over `resource.tags` is vacuously true when the collection is empty - "
            "this may unintentionally grant access");
  EXPECT_EQ(w.suggestion, "Add a guard: `has resource.tags and forall ...`");
  EXPECT_EQ(w.rule_name, "r");
  EXPECT_EQ(w.path_text, "resource.tags");
  // "allow r if " is 11 bytes, so the forall starts at byte 11. Its text `forall t in
  // resource.tags: t == "a"` is 35 bytes, so it ends at 46, just before the `;`.
  EXPECT_EQ(w.forall.start_byte, 11u);
  EXPECT_EQ(w.forall.end_byte, 46u);  // the whole `forall`, body included
}

TEST(Lint, WhichForallsAreReported) {
  struct Case {
    std::string_view source;
    std::vector<std::pair<std::string, std::string>> reported;  // (rule, path text)
  };
  // A case lists its warnings in the order they must come out. `not not forall` still sits in the
  // guarded chain, but `not (not forall ...)` is expected to be reported. A forall inside an
  // `exists` body is not reported, and the unnamed `allow;` adds nothing.
  const Case cases[] = {
      // Guarded by another member of the same conjunction.
      {R"(allow r if resource has tags and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if not resource has tags and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if not not not resource has tags and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if resource.tags != [] and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if resource.tags.size > 0 and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if "a" in resource.tags and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if resource.tags in [1, 2] and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if resource.tags like "x*" and forall t in resource.tags: t == "a";)", {}},
      // Parentheses and `not not` are no conjunction level of their own.
      {R"(allow r if (resource has tags) and ((forall t in resource.tags: t == "a"));)", {}},
      {R"(allow r if has resource.tags and not not forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if resource has tags and not (not forall t in resource.tags: t == "a");)",
       {{"r", "resource.tags"}}},
      // A bare path and `p in q` test their paths too.
      {R"(allow r if resource.tags and forall t in resource.tags: t == "a";)", {}},
      {R"(allow r if principal.tag in resource.tags and forall t in resource.tags: t == "a";)", {}},
      // The body of `exists` is not examined.
      {R"(allow r if exists u in resource.users: forall t in u.tags: t == "a";)", {}},
      // Unguarded.
      {R"(deny d if forall t in resource.tags: t == "a";)", {{"d", "resource.tags"}}},
      {R"(allow r if (forall a in x.list: a == 1) or y == 2;)", {{"r", "x.list"}}},
      {R"(allow r if not forall a in x.list: a == 1;)", {{"r", "x.list"}}},
      // A condition on a sibling path is no guard.
      {R"(allow r if resource.owner == "x" and forall t in resource.tags: t == "a";)", {{"r", "resource.tags"}}},
      {R"(allow r if principal.tags == [] and forall t in resource.tags: t == "a";)", {{"r", "resource.tags"}}},
      {R"(allow r if resource.tags is Set and forall t in resource.tags: t == "a";)", {{"r", "resource.tags"}}},
      {R"(allow r if items[0] has x and forall t in items[1]: t == 1;)", {{"r", "items.[1]"}}},
      // A guard on another conjunction level does not count.
      {R"(allow r if resource has tags and (y == 1 or forall t in resource.tags: t == "a");)",
       {{"r", "resource.tags"}}},
      // Two in one rule; a forall inside a forall body; rules in order.
      {"allow r if (forall a in x.list: a == 1) and (forall b in y.list: b == 2);\n"
       "deny s if forall a in x.list: forall b in a.items: b == 1;\n"
       "allow;",
       {{"r", "x.list"}, {"r", "y.list"}, {"s", "x.list"}, {"s", "a.items"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    std::vector<std::pair<std::string, std::string>> got;
    // Only the rule name and path text are compared. The vector comparison also checks order:
    // outer forall before inner, and earlier rules first.
    for (const auto& w : lint_items(parse_ok(c.source))) got.emplace_back(w.rule_name, w.path_text);
    EXPECT_EQ(got, c.reported);
  }
}

TEST(Lint, EachDiagnosticCoversItsOwnForallKeyword) {
  struct Case {
    std::string_view marked;  // every [[...]] is one expected diagnostic range, in order
  };
  const Case cases[] = {
      {R"(allow r if [[forall]] t in resource.tags: t == "a";)"},
      {"// é\n"
       "allow r if\n"
       "  é == 1 and ([[forall]] a in x.list: a == 1) and (😀 == 2 or [[forall]] b in y.list: b == 2);"},
      // Neither a rule whose name starts alike nor the header's layout
      // misleads: the records hold the place.
      {"allow read if resource has tags and forall t in resource.tags: t == 1;\n"
       "deny r if [[forall]] t in resource.tags: t == 1;"},
      {"\n\nallow  \"日本\"\n if x == \"forall\" and [[forall]] t in resource.tags: t == 1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked));
    test::Annotations a(c.marked);
    // The text is passed along with the parse so byte offsets can be turned into line and column
    // positions. Columns are compared in bytes (Column::Bytes), so "é" and the emoji before a
    // forall count as 2 and 4 columns.
    const auto diags = lint_diagnostics(grammar::parse_grammar(a.code()), a.code());
    const auto expected = a.ranges("", test::Column::Bytes);
    // Sizes are asserted first because the loop indexes both vectors by the same i.
    ASSERT_EQ(diags.size(), expected.size());
    for (std::size_t i = 0; i < diags.size(); ++i) {
      const Diagnostic& d = diags[i];
      EXPECT_EQ(d.range, expected[i]);
      EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
      EXPECT_EQ(d.source, "lirn");
      EXPECT_EQ(d.code, std::optional<std::string>("W001"));
      ASSERT_TRUE(d.data.has_value());
      // The JSON data repeats the code and carries the suggestion, which names the path after "Add
      // a guard: `has ".
      EXPECT_EQ(d.data->at("lint_code"), "W001");
      EXPECT_TRUE(d.data->at("suggestion").get<std::string>().starts_with("Add a guard: `has "));
    }
  }
}

}  // namespace
}  // namespace lirn
