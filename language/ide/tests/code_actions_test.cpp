#include "lirn/ide/code_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

LspCodeAction guard_fix(std::string_view path, std::string new_text, Position at, std::size_t offset) {
  return LspCodeAction{"Add `has " + std::string(path) + "` guard", "quickfix",
                       {LspTextEdit{std::move(new_text), at.line, at.character, at.character, offset}}, "W001"};
}

TEST(CodeActions, InsertsAHasGuardBeforeTheForall) {
  struct Case {
    std::string_view marked;  // "^" is where the guard is inserted (byte columns)
    std::string_view path;
    std::string new_text;
  };
  const Case cases[] = {
      // Only indentation before the forall: the guard gets a line of its own
      // and the forall keeps its indentation.
      {"allow r if\n    ^forall t in resource.tags: t == \"a\";", "resource.tags", "resource has tags and\n    "},
      {"deny r if\n^forall t in resource.tags: t == \"a\";", "resource.tags", "resource has tags and\n"},
      {"allow r if\n\t^forall t in resource.tags: t == \"é\";", "resource.tags", "resource has tags and\n\t"},
      // Code before the forall on its line: the guard goes inline, so the
      // rule header is not repeated.
      {"allow read if ^forall t in resource.tags: t == \"public\";", "resource.tags", "resource has tags and "},
      {"allow r if\n  é == 1 and ^forall t in x.list: t == 1;", "x.list", "x has list and "},
      {"allow \"日本\" if principal.n == \"😀 forall\" and ^forall t in x.list: t == 1;", "x.list",
       "x has list and "},
      // The layout of the header does not matter.
      {"allow   r\n  if\n  ^forall t in x.list: t == 1;", "x.list", "x has list and\n  "},
      // The infix form needs a prefix: a one-segment path keeps the prefix form.
      {"allow r if ^forall t in tags: t == 1;", "tags", "has tags and "},
      // "allow r" inside the header of "read" is not the header of "r".
      {"allow read if resource has tags and forall t in resource.tags: t == 1;\n"
       "deny r if\n  ^forall t in resource.tags: t == 1;",
       "resource.tags", "resource has tags and\n  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marked));
    test::Annotations a(c.marked);
    const auto at = a.point("", test::Column::Bytes);
    EXPECT_EQ(code_actions(a.code()),
              std::vector<LspCodeAction>{guard_fix(c.path, c.new_text, at, a.point_offset())});
    // The fixed text is guarded: no warning, so no further fix.
    std::string fixed(a.code());
    std::size_t offset = 0;
    for (std::uint32_t line = 0; line < at.line; ++line) offset = fixed.find('\n', offset) + 1;
    fixed.insert(offset + at.character, c.new_text);
    EXPECT_TRUE(code_actions(fixed).empty()) << fixed;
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
      {R"(allow  r if forall t in resource.tags: t == "a";)", 1},
      {"allow r if\n  (forall a in x.list: a == 1) and\n  (forall b in y.list: b == 2);", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.source));
    EXPECT_EQ(code_actions(c.source).size(), c.actions);
  }
}

TEST(CodeActions, TwoFindingsOnOneLineEachFixTheirOwnForall) {
  const test::Annotations a("allow r if (é == 1 and $a^forall a in x.list: a == 1) or $b^forall b in y.list: b == 2;");
  const auto actions = code_actions(a.code());
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], guard_fix("x.list", "x has list and ", a.point("a", test::Column::Bytes), a.point_offset("a")));
  EXPECT_EQ(actions[1], guard_fix("y.list", "y has list and ", a.point("b", test::Column::Bytes), a.point_offset("b")));
}

}  // namespace
}  // namespace lirn
