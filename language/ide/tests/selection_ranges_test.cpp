/*
 * Tests selection_spans, which, from a byte offset in a parsed document, returns a chain of byte
 * spans from the token there out to the whole text, for lirn, Cedar policy and Cedar schema files.
 * expect_growing checks the nesting of any chain, and the marked cases check that named ranges
 * appear in it in order.
 */
#include "lirn/ide/selection_ranges.hpp"

#include <gtest/gtest.h>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;
using test::analyse;

// Byte columns are used so that positions match Annotations ranges taken with Column::Bytes, even
// where a line holds multi-byte letters.
Range range_of(const Annotations& source, ByteSpan span) {
  return {source.position_of(span.start, Column::Bytes), source.position_of(span.end, Column::Bytes)};
}

// Each span holds the one before and is larger; the last is the whole text.
void expect_growing(const std::vector<ByteSpan>& spans, std::size_t text_size) {
  ASSERT_FALSE(spans.empty());
  for (std::size_t i = 1; i < spans.size(); ++i) {
    EXPECT_LE(spans[i].start, spans[i - 1].start) << i;
    EXPECT_GE(spans[i].end, spans[i - 1].end) << i;
    // Each step must be strictly larger, so a chain never repeats a span.
    EXPECT_NE(spans[i], spans[i - 1]) << i;
  }
  // ByteSpan holds 32-bit offsets, hence the cast.
  EXPECT_EQ(spans.back(), (ByteSpan{0, static_cast<std::uint32_t>(text_size)}));
}

// The marked ranges `steps` appear in the chain in that order, the first as
// its very first span; wrapper nodes of the grammar may come between them.
TEST(SelectionRanges, GrowFromTheTokenThroughItsBlocksToTheDocument) {
  struct Case {
    const char* uri;
    const char* marked;
    std::vector<const char*> steps;
  };
  const Case cases[] = {
      {"file:///w/a.lirn",
       R"($doc[[$rule[[allow r $body[[if $and[[$cmp[[$path[[principal.$tok[[ro^le]]]] == "a"]] and action == "x"]]]];]]
allow other;]])",
       {"tok", "path", "cmp", "and", "body", "rule", "doc"}},
      // Right after a word: the word, not the space after it.
      {"file:///w/a.lirn", R"($doc[[$rule[[allow r if $cmp[[$path[[principal.$tok[[role]]]]^ == "a"]];]]
allow other;]])",
       {"tok", "path", "cmp", "rule", "doc"}},
      {"file:///w/a.lirn",
       R"($doc[[allow ok;
$test[[test "t" { $entity[[principal { $field[[röle: $tok[["ä^"]]]] }]] expect allow }]]]])",
       {"tok", "field", "entity", "test", "doc"}},
      {"file:///w/a.lirn", R"($doc[[$mod[[mod lib { $entity[[actor $tok[[Mem^ber]] { id String }]] }]]
allow ok;]])",
       {"tok", "entity", "mod", "doc"}},
      {"file:///w/p.cedar",
       R"($doc[[$policy[[permit (principal, action, resource) when { $cmp[[principal.$tok[[x^]] == 1]] };]]
forbid (principal, action, resource);]])",
       {"tok", "cmp", "policy", "doc"}},
      {"file:///w/s.cedarschema", R"($doc[[$ns[[namespace App { $entity[[entity $tok[[Us^er]];]] }]]
entity Other;]])",
       {"tok", "entity", "ns", "doc"}},
      // Between items: the document alone.
      {"file:///w/a.lirn", "$doc[[allow a;\n^\nallow b;]]", {"doc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations source(c.marked);
    const auto analysis = analyse(c.uri, source.code());
    const auto spans = selection_spans(analysis->syntax_tree(), source.code(), source.point_offset());
    expect_growing(spans, source.code().size());
    ASSERT_FALSE(spans.empty());
    // Only the first step must match exactly; later steps may be separated by wrapper spans.
    EXPECT_EQ(range_of(source, spans.front()), source.range(c.steps.front(), Column::Bytes));
    // at never moves back, so each step is searched for after the one before it, and the steps
    // must come in order. A missing step leaves at equal to spans.size(), which fails every later
    // step too.
    std::size_t at = 0;
    for (const char* step : c.steps) {
      const Range wanted = source.range(step, Column::Bytes);
      while (at < spans.size() && range_of(source, spans[at]) != wanted) ++at;
      EXPECT_LT(at, spans.size()) << "missing step " << step;
    }
  }
}

// 300 nested parentheses put the token 'a' at offset inner, deeper than the chain may go. The
// chain is cut to kMaxSelectionLevels spans, yet it still starts at the one-byte token and ends at
// the whole text.
TEST(SelectionRanges, BoundedForDeepNestingAndSafeOutsideTheText) {
  std::string text = "allow r if ";
  for (int i = 0; i < 300; ++i) text += "(";
  const std::size_t inner = text.size();
  text += "a == 1";
  for (int i = 0; i < 300; ++i) text += ")";
  text += ";";
  const auto analysis = analyse("file:///w/a.lirn", text);
  const auto deep = selection_spans(analysis->syntax_tree(), text, inner);
  EXPECT_EQ(deep.size(), kMaxSelectionLevels);
  EXPECT_EQ(deep.front(), (ByteSpan{static_cast<std::uint32_t>(inner), static_cast<std::uint32_t>(inner + 1)}));
  expect_growing(deep, text.size());

  // An offset 100 bytes past the end still gives a growing chain. With no tree, the chain is the
  // whole text alone.
  const auto past = selection_spans(analysis->syntax_tree(), text, text.size() + 100);
  expect_growing(past, text.size());
  EXPECT_EQ(selection_spans(nullptr, "abc", 1), (std::vector<ByteSpan>{{0, 3}}));
}

}  // namespace
}  // namespace lirn
