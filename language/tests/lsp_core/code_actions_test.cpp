#include "lirn/lsp_core/code_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/text/lines.hpp"
#include "support/annotations.hpp"

namespace lirn {
namespace {

LspCodeAction guard_fix(std::string path, std::string new_text, Position at) {
  return LspCodeAction{"Add `has " + path + "` guard", "quickfix",
                       {LspTextEdit{std::move(new_text), at.line, at.character, at.character}}, "W001"};
}

TEST(CodeActions, InsertsAHasGuardBeforeTheForall) {
  struct Case {
    std::string_view marked;  // "^" is where the guard is inserted (byte columns)
    std::string new_text;
  };
  const Case cases[] = {
      // Only indentation before the forall: the guard gets a line of its own
      // and the forall keeps its indentation.
      {"allow r if\n    ^forall t in resource.tags: t == \"a\";", "has resource.tags and\n    "},
      {"deny r if\n^forall t in resource.tags: t == \"a\";", "has resource.tags and\n"},
      {"allow r if\n\t^forall t in resource.tags: t == \"é\";", "has resource.tags and\n\t"},
      // Code before the forall on its line: the guard goes inline, so the
      // rule header is not repeated.
      {"allow read if ^forall t in resource.tags: t == \"public\";", "has resource.tags and "},
      {"allow r if\n  é == 1 and ^forall t in x.list: t == 1;", "has x.list and "},
      // "allow r" inside the header of "read" is not the header of "r".
      {"allow read if resource has tags and forall t in resource.tags: t == 1;\n"
       "deny r if\n  ^forall t in resource.tags: t == 1;",
       "has resource.tags and\n  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked));
    test::Annotations a(c.marked);
    const auto path = std::string(c.new_text.substr(4, c.new_text.find(" and") - 4));
    EXPECT_EQ(code_actions(a.code()),
              std::vector<LspCodeAction>{guard_fix(path, c.new_text, a.point("", test::Column::Bytes))});
  }
}

TEST(CodeActions, OneActionPerLocatableWarning) {
  struct Case {
    std::string_view source;
    std::size_t actions;
  };
  const Case cases[] = {
      {"", 0},
      {R"(allow r if resource has tags and forall t in resource.tags: t == "a";)", 0},
      {R"(allow r if forall t in resource.tags: t == "a")", 0},  // does not parse
      {R"(allow  r if forall t in resource.tags: t == "a";)", 0},  // header not found
      // Two warnings of one rule: each finds the first line holding "forall" and its path.
      {"allow r if\n  (forall a in x.list: a == 1) and\n  (forall b in y.list: b == 2);", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    EXPECT_EQ(code_actions(c.source).size(), c.actions);
  }
}

TEST(CodeActions, FindForallInRule) {
  struct Case {
    std::string_view marked;  // [[...]] marks the found "forall", if any
    std::string_view rule;
    std::string_view path;
  };
  const Case cases[] = {
      {"allow r if [[forall]] t in a.b: t;", "r", "a.b"},
      {"deny r if\n  x forall\n  [[forall]] t in a.b: t;", "r", "a.b"},  // first line with both
      {"allow q if forall t in a.b: t;\nallow r if\n  [[forall]] t in a.b: t;", "r", "a.b"},
      {"allow r if forall t in a.b: t;", "s", "a.b"},
      {"allow r if forall t in a.b: t;", "r", "c.d"},
      {"allow rr if forall t in a.b: t;", "r", "a.b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked));
    test::Annotations a(c.marked);
    const auto got = find_forall_in_rule(split_lines(a.code()), c.rule, c.path);
    const auto ranges = a.ranges("", test::Column::Bytes);
    if (ranges.empty()) {
      EXPECT_FALSE(got.has_value());
    } else {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, (ForallLocation{ranges[0].start.line, ranges[0].start.character, ranges[0].end.character}));
    }
  }
}

}  // namespace
}  // namespace lirn
