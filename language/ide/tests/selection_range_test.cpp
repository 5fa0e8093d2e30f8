/*
 * Tests clamp_selection_range, which moves a DocumentSymbol's selection_range inside its range,
 * leaves range itself alone and does the same down through its children. R builds a range from two
 * line/character pairs, and symbol pairs a range with a selection.
 */
#include "lirn/ide/selection_range.hpp"

#include <gtest/gtest.h>

namespace lirn {
namespace {

Range R(std::uint32_t l1, std::uint32_t c1, std::uint32_t l2, std::uint32_t c2) {
  return {{l1, c1}, {l2, c2}};
}

DocumentSymbol symbol(Range range, Range selection) {
  DocumentSymbol s;
  s.name = "s";
  s.range = range;
  s.selection_range = selection;
  return s;
}

TEST(ClampSelectionRange, KeepsSelectionInsideRange) {
  struct Case {
    const char* what;
    Range range;
    Range selection;
    Range expected;
  };
  const Case cases[] = {
      {"inside stays", R(1, 0, 3, 5), R(1, 2, 1, 4), R(1, 2, 1, 4)},
      {"start before range start", R(1, 4, 1, 9), R(1, 0, 1, 6), R(1, 4, 1, 6)},
      {"end after range end", R(2, 0, 2, 0), R(2, 0, 2, 7), R(2, 0, 2, 0)},
      {"end past range end on a later line", R(0, 0, 0, 10), R(0, 2, 3, 0), R(0, 2, 0, 10)},
      {"end before start after clamping", R(5, 3, 5, 8), R(6, 0, 7, 0), R(6, 0, 6, 0)},
      {"character compared only on the same line", R(0, 9, 2, 1), R(1, 0, 1, 50), R(1, 0, 1, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentSymbol s = symbol(c.range, c.selection);
    clamp_selection_range(s);
    EXPECT_EQ(s.selection_range, c.expected);
    EXPECT_EQ(s.range, c.range);
  }
}

TEST(ClampSelectionRange, DescendsIntoChildren) {
  DocumentSymbol root = symbol(R(0, 0, 9, 0), R(0, 0, 0, 4));
  DocumentSymbol child = symbol(R(1, 0, 1, 3), R(1, 0, 1, 8));
  DocumentSymbol grandchild = symbol(R(2, 0, 2, 0), R(2, 0, 2, 5));
  child.children = std::vector<DocumentSymbol>{grandchild};
  root.children = std::vector<DocumentSymbol>{child};
  clamp_selection_range(root);
  EXPECT_EQ((*root.children)[0].selection_range, R(1, 0, 1, 3));
  EXPECT_EQ((*(*root.children)[0].children)[0].selection_range, R(2, 0, 2, 0));
}

}  // namespace
}  // namespace lirn
