/*
 * Tests find_definition, which maps a cursor to the name of the rule named by the word under it.
 * Each case marks the cursor with '^' and the expected name with a range, or has no range when
 * nothing should be found. The form taking a line and byte column and the form taking a grammar
 * parse and a byte offset must agree. The found span is checked both as columns on its line and as
 * byte offsets into the text.
 */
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

// The byte offset of a (line, byte column) position.
std::size_t byte_offset(const std::string& text, Position at) {
  // Skips one line feed for each earlier line, then adds the column; at.line must be a line
  // present in text.
  std::size_t offset = 0;
  for (std::uint32_t line = 0; line < at.line; ++line) offset = text.find('\n', offset) + 1;
  return offset + at.character;
}

// A cursor just after a word's last character still picks that word; cursors at line ends, on
// blanks, or on words that name no rule find nothing.
TEST(FindDefinition, CursorOnANameJumpsToItsRuleName) {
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
      {"letters of other scripts are word characters", "allow [[lesé]] if true;\ndeny z if les^é;\n"},
      {"multibyte characters before the cursor and the name count their bytes",
       "deny ü; allow [[r]] if \"é日本😀\" == r^;\n"},
      // Neither a longer name sharing the prefix nor the layout of the
      // header misleads: the name is where the rule's record says.
      {"prefix of an earlier rule", "allow reader if true;\ndeny [[read]] if false;\nallow q if read^;\n"},
      {"extra spaces after the effect", "allow   [[spaced]] if x;\ndeny s if spac^ed;\n"},
      {"header split over lines", "allow\n  [[split]]\n  if x;\ndeny s if ^split;\n"},
      {"the first of two rules of one name", "allow [[twice]] if x;\ndeny twice;\ndeny s if twice^;\n"},
      {"a name written as a string", "allow [[\"quoted\"]] if x;\ntest \"t\" { expect { allow ^quoted } }\n"},
      {"cursor at the end of the line", "allow readers if true;^\n"},
      {"cursor at the end of a CRLF line", "allow readers if true;^\r\n"},
      {"cursor past the last line", "allow readers if true;\n^"},
      {"no word at the cursor", "allow readers if (^ true);\n"},
      {"word that is no rule", "allow readers if ^principal;\n"},
      {"names are case-sensitive", "allow readers if true;\ndeny d if ^Readers;\n"},
      {"an effect keyword is no rule's name", "deny;\nal^low x;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Annotations a(c.source);
    const Position cursor = a.point("", Column::Bytes);
    const auto found = find_definition(a.code(), cursor.line, cursor.character);
    // The analysis-facing form gives the same answer from byte offsets.
    const auto by_offset = find_definition(grammar::parse_grammar(a.code()), a.code(), a.point_offset());
    // Both entry points must agree, including when neither finds anything.
    EXPECT_EQ(found, by_offset);
    // A case without a marked range expects no result at all.
    if (a.ranges("", Column::Bytes).empty()) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    const Range expected = a.range("", Column::Bytes);
    // The name lies on one line, so a line number with start and end columns describes it; the
    // split header shows the found line is the name's own line.
    EXPECT_EQ((Range{{found->line, found->start_column}, {found->line, found->end_column}}), expected);
    EXPECT_EQ(found->start_byte, byte_offset(a.code(), expected.start));
    EXPECT_EQ(found->end_byte, byte_offset(a.code(), expected.end));
  }
}

TEST(FindDefinition, NothingWithoutRecords) {
  grammar::GrammarParse none;
  // Without rule records nothing is found, even though byte 6 of the text is the rule name 'r'.
  EXPECT_FALSE(find_definition(none, "allow r;", 6));
}

}  // namespace
}  // namespace lirn
