#include "lirn/ide/keywords.hpp"

#include <gtest/gtest.h>

#include "lirn/syntax/keywords.hpp"

#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;

TEST(KeywordHover, FindsTheKeywordAroundTheCursor) {
  // The range marks the word whose text must be shown; cursors without a
  // range expect no hover.
  struct Case {
    std::string_view source;
    std::string_view expected_prefix;  // empty: no hover
  };
  const Case cases[] = {
      {"[[al^low]] r if x;", "**allow**"},
      {"[[allow]]^ r if x;", "**allow**"},                // just after the word
      {"allow r if x;\n  [[de^ny]] d if y;", "**deny**"},  // second line
      {"allow r if [[principal]]^.role;", "**principal**"},
      {"allow r if a [[an^d]] b;", "**and**"},
      {"x [[exi^sts]]_y", "**exists**"},  // "_" ends the word
      {"x_[[^forall]]", "**forall**"},
      {"[[i^n]]\r\nx", "**in**"},  // "\r" is not part of the line
      {"in^\r\nx", ""},            // the "\r" is not a character of the line
      {"é [[te^st]]", "**test**"},  // bytes before the word
      {"Al^low r", ""},            // case-sensitive
      {"allow^", ""},              // cursor at the end of the line
      {"mo^d m {}", ""},
      {"allow_^ro", ""},           // cursor on "r" after "_": word is "ro"
      {" ^ allow", ""},
      {"allow\n^", ""},            // past the last line
      {"allowed^ x", ""},
      {"allow r if context.ip [[isLoop^back]] _;", "**isLoopback** - Comparison operator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const Annotations marked(c.source);
    const auto hover = keyword_hover_at(marked.code(), marked.point("", test::Column::Bytes));
    if (c.expected_prefix.empty()) {
      EXPECT_FALSE(hover.has_value());
      continue;
    }
    ASSERT_TRUE(hover.has_value());
    EXPECT_TRUE(hover->markdown.starts_with(c.expected_prefix)) << hover->markdown;
    EXPECT_EQ(hover->range, marked.range("", test::Column::Bytes));
  }
}

TEST(KeywordHover, TableIsExactAndCaseSensitive) {
  EXPECT_EQ(keyword_hover("exists"),
            "**exists** - Existential quantifier. Checks if any item in a collection matches a "
            "condition. Supports variable binding: `exists x in path: condition[x]`.");
  EXPECT_EQ(keyword_hover("action"),
            "**action** - The operation being requested (e.g., \"read\", \"write\").");
  for (std::string_view word : {"has", "like", "mod", "assert", "import", "use", "schema", "actor",
                                "TRUE", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(keyword_hover(word).has_value());
  }
}

TEST(KeywordCompletion, FixedListInOrder) {
  const auto& items = keyword_completions();
  std::vector<std::string_view> labels;
  for (const auto& item : items) labels.push_back(item.label);
  EXPECT_EQ(labels, (std::vector<std::string_view>{"allow", "deny", "if", "and", "or", "not", "in",
                                                   "forall", "exists", "principal", "action",
                                                   "resource", "context", "test", "containsAll",
                                                   "containsAny", "isInRange", "isIpv4", "isIpv6", "isLoopback",
                                                   "isMulticast", "lessThan", "lessThanOrEqual", "greaterThan",
                                                   "greaterThanOrEqual"}));
  // The comparison words come from the keyword table, with its summary.
  EXPECT_EQ(items[14].kind, CompletionItemKind::Operator);
  EXPECT_EQ(items[14].detail, kOperatorWords[0].summary);
  EXPECT_EQ(items[13].kind, CompletionItemKind::Snippet);
  EXPECT_EQ(items[13].insert_text,
            "test \"${1:test name}\" {\n    ${2:input_json}\n    expect ${3|allow,deny|}\n}");
  EXPECT_EQ(items[3].kind, CompletionItemKind::Operator);
  EXPECT_FALSE(items[3].insert_text.has_value());
  EXPECT_EQ(items[9].kind, CompletionItemKind::Variable);
}

}  // namespace
}  // namespace lirn
