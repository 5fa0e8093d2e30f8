#include "lirn/ide/lint.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lirn/syntax/parser.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

// A path from "a", "[3]" (index) and "[v]" (variable) segment texts.
PathAst path_of(std::initializer_list<std::string_view> segments) {
  PathAst path;
  for (std::string_view s : segments) {
    PathSegmentAst seg;
    if (s.size() > 2 && s.front() == '[' && std::isdigit(static_cast<unsigned char>(s[1]))) {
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

Program parse_ok(std::string_view source) {
  auto program = Parser::parse_with_tests(source);
  EXPECT_TRUE(program.has_value()) << program.error().message;
  return program ? std::move(*program) : Program{};
}

TEST(Lint, PathPrefixAndPathText) {
  EXPECT_TRUE(is_path_prefix(path_of({}), path_of({"a"})));
  EXPECT_TRUE(is_path_prefix(path_of({"a"}), path_of({"a", "b"})));
  EXPECT_TRUE(is_path_prefix(path_of({"a", "[0]"}), path_of({"a", "[0]"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "b"}), path_of({"a"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "[0]"}), path_of({"a", "[1]"})));
  EXPECT_FALSE(is_path_prefix(path_of({"a", "[k]"}), path_of({"a", "k"})));  // same name, other kind

  EXPECT_EQ(render_path_text(path_of({"resource", "tags"})), "resource.tags");
  EXPECT_EQ(render_path_text(path_of({"items", "[0]", "[k]"})), "items.[0].[k]");
  EXPECT_EQ(render_path_text(path_of({"[2]"})), "[2]");
}

TEST(Lint, WarningMessageAndSuggestion) {
  const auto warnings = lint_program(parse_ok(R"(allow r if forall t in resource.tags: t == "a";)"));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], (LintWarning{"W001",
                                      "forall over `resource.tags` is vacuously true when the collection is empty - "
                                      "this may unintentionally grant access",
                                      "Add a guard: `has resource.tags and forall ...`", "r", "resource.tags"}));
}

TEST(Lint, WhichForallsAreReported) {
  struct Case {
    std::string_view source;
    std::vector<std::pair<std::string, std::string>> reported;  // (rule, path text)
  };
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
    for (const auto& w : lint_program(parse_ok(c.source))) got.emplace_back(w.rule_name, w.path_text);
    EXPECT_EQ(got, c.reported);
  }
}

TEST(Lint, DiagnosticsPointAtTheFirstForallAfterTheRuleHeader) {
  struct Case {
    std::string_view marked;  // every [[...]] is one expected diagnostic range
  };
  const Case cases[] = {
      {R"(allow r if [[forall]] t in resource.tags: t == "a";)"},
      // Both warnings of one rule point at its first forall.
      {"// é\n"
       "allow r if\n"
       "  é == 1 and ([[forall]] a in x.list: a == 1) and (forall b in y.list: b == 2);"},
      // The header of a rule named "read" is not the header of "r".
      {"allow read if resource has tags and forall t in resource.tags: t == 1;\n"
       "deny r if [[forall]] t in resource.tags: t == 1;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked));
    test::Annotations a(c.marked);
    const auto diags = lint_diagnostics(a.code(), parse_ok(a.code()));
    const auto expected = a.ranges("", test::Column::Bytes);
    ASSERT_GE(diags.size(), 1u);
    for (const auto& d : diags) {
      EXPECT_EQ(d.range, expected.front());
      EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
      EXPECT_EQ(d.source, "lirn");
      EXPECT_EQ(d.code, std::optional<std::string>("W001"));
      ASSERT_TRUE(d.data.has_value());
      EXPECT_EQ(d.data->at("lint_code"), "W001");
    }
  }
}

TEST(Lint, DiagnosticFallsBackToTheFirstLineWhenTheHeaderIsNotFound) {
  const std::string_view source = "\n\nallow  r if forall t in resource.tags: t == 1;";
  const auto diags = lint_diagnostics(source, parse_ok(source));
  ASSERT_EQ(diags.size(), 1u);
  EXPECT_EQ(diags[0].range, (Range{{0, 0}, {0, 6}}));
  EXPECT_EQ(diags[0].message,
            "forall over `resource.tags` is vacuously true when the collection is empty - this may "
            "unintentionally grant access");
  EXPECT_EQ(*diags[0].data,
            (nlohmann::json{{"suggestion", "Add a guard: `has resource.tags and forall ...`"}, {"lint_code", "W001"}}));
}

}  // namespace
}  // namespace lirn
