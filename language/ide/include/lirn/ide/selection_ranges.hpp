// Smart selection: the spans a selection grows through from a position, read
// from the document's tree-sitter tree: the token, then each larger node
// around it (a path, its condition, the condition chain, the rule, test,
// assert or mod block), then the whole document. Pure functions,
// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

namespace lirn {

struct ByteSpan {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

// At most this many spans per position: a deeply nested condition gives its
// innermost levels and then the three outermost (its top-level item and the
// document among them), so the answer stays small whatever the nesting.
inline constexpr std::size_t kMaxSelectionLevels = 64;

// Innermost first, each strictly containing the one before, the last the
// whole text. With a null tree, the whole text alone.
std::vector<ByteSpan> selection_spans(const TSTree* tree, std::string_view text, std::size_t offset);

}  // namespace lirn
