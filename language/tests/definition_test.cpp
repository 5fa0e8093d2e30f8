// Go-to-definition: the word under the cursor and the text search for rule
// headers.
#include "lirn/lsp/definition.hpp"

#include <gtest/gtest.h>

#include "support/annotations.hpp"

namespace lirn {
namespace {

TEST(Definition, FindsRuleHeaders) {
  struct Case {
    std::string_view marked;  // cursor ^, expected name range [[...]], none when absent
  };
  const Case cases[] = {
      {"allow [[reader]] if x;\ndeny r if read^er;"},
      {"allow [[reader]] if x;\ndeny r if reader^ == 1;"},       // just after the name
      {"allow [[can_edit]] if x;\ndeny r if c^an_edit.y;"},      // "_" is a word character
      {"allow [[a]] if x;\ndeny r if x == \"é\" or ^a.b;"},     // characters, not bytes
      {"allow reader if x;\nallow [[read]] if y;\ndeny r if re^ad;"},  // a longer name's header is not taken
      {"allow r if x;^"},                                        // end of line
      {"allow r if x;\ndeny s if ^ zz;"},                        // no word
      {"allow  spaced if x;\ndeny s if spac^ed;"},               // two spaces: no location
      {"deny s if unkn^own;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const test::Annotations a(c.marked);
    const Position cursor = a.point("", test::Column::Characters);
    const auto found = find_definition(a.code(), cursor.line, cursor.character);
    if (a.ranges("").empty()) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    ASSERT_TRUE(found.has_value());
    const Range expected = a.range("", test::Column::Bytes);
    EXPECT_EQ(found->line, expected.start.line);
    EXPECT_EQ(found->start_column, expected.start.character);
    EXPECT_EQ(found->end_column, expected.end.character);
  }
}

TEST(Definition, RuleLocationsInRuleOrder) {
  const auto locations = find_rule_locations("allow a;\n  deny   b;\ndeny c if a;\n");
  EXPECT_EQ(locations, (std::vector<RuleLocation>{{"a", 0, 6, 7}, {"c", 2, 5, 6}}));
  EXPECT_TRUE(find_rule_locations("").empty());
}

}  // namespace
}  // namespace lirn
