#include "lirn/ide/definition.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

TEST(FindDefinition, CursorOnANameJumpsToItsRuleHeader) {
  struct Case {
    const char* label;
    const char* source;  // "^" cursor; "[[...]]" the expected name, absent when nothing is found
  };
  const std::vector<Case> cases = {
      {"on the header itself", "allow [[rea^ders]] if true;\n"},
      {"first character of the name", "allow [[^readers]] if true;\n"},
      {"just after the name, before a space", "allow [[readers]] if true;\ndeny x if readers^ == 1;\n"},
      {"underscore is part of the word", "allow [[can_read]] if true;\ndeny y if can_^read;\n"},
      {"dot ends the word", "deny [[ctx]] if true;\nallow z if ctx^.ip == 1;\n"},
      {"multibyte characters before the cursor count their bytes", "allow [[r]] if \"\xC3\xA9\xC3\xA9\" == r^;\n"},
      // The header of a longer name sharing the prefix is not taken for the shorter one.
      {"prefix of an earlier rule", "allow reader if true;\ndeny [[read]] if false;\nallow q if read^;\n"},
      {"cursor at the end of the line", "allow readers if true;^\n"},
      {"cursor past the last line", "allow readers if true;\n^"},
      {"no word at the cursor", "allow readers if (^ true);\n"},
      {"word that is no rule", "allow readers if ^principal;\n"},
      {"names are case-sensitive", "allow readers if true;\ndeny d if ^Readers;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Annotations a(c.source);
    const Position cursor = a.point("", Column::Bytes);
    const auto found = find_definition(a.code(), cursor.line, cursor.character);
    if (a.ranges("", Column::Bytes).empty()) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    const Range expected = a.range("", Column::Bytes);
    EXPECT_EQ((Range{{found->line, found->start_column}, {found->line, found->end_column}}), expected);
  }
}


// Go-to-definition: the word under the cursor and the text search for rule
// headers.

TEST(Definition, FindsRuleHeaders) {
  struct Case {
    std::string_view marked;  // cursor ^, expected name range [[...]], none when absent
  };
  const Case cases[] = {
      {"allow [[reader]] if x;\ndeny r if read^er;"},
      {"allow [[reader]] if x;\ndeny r if reader^ == 1;"},       // just after the name
      {"allow [[can_edit]] if x;\ndeny r if c^an_edit.y;"},      // "_" is a word character
      {"allow [[a]] if x;\ndeny r if x == \"é\" or ^a.b;"},     // bytes before the cursor
      {"allow reader if x;\nallow [[read]] if y;\ndeny r if re^ad;"},  // a longer name's header is not taken
      {"allow r if x;^"},                                        // end of line
      {"allow r if x;\ndeny s if ^ zz;"},                        // no word
      {"allow  spaced if x;\ndeny s if spac^ed;"},               // two spaces: no location
      {"deny s if unkn^own;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const test::Annotations a(c.marked);
    const Position cursor = a.point("", test::Column::Bytes);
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

}  // namespace
}  // namespace lirn
