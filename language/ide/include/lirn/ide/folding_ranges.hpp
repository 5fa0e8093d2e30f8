// The folding ranges of a document, read from its tree-sitter tree (Lirn,
// Cedar policy or Cedar schema): the blocks its grammar's queries/folds.scm
// names, and runs of comment lines. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "lirn/ide/document_kind.hpp"

namespace lirn {

enum class FoldKind { Block, Comment };

// The folded text as byte offsets: from the end of the first line of the
// block (which stays visible) to the end of its last line, or of the line
// before when the last holds only closing punctuation (so a lone `}` stays
// visible too). The region always spans at least one line break.
struct FoldingRegion {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  FoldKind kind = FoldKind::Block;
  friend bool operator==(const FoldingRegion&, const FoldingRegion&) = default;
};

// In document order (by start, then the outer region first); a block and a
// block inside it that fold the same lines give one region. Empty for a
// null tree.
std::vector<FoldingRegion> folding_ranges(DocumentKind kind, const TSTree* tree, std::string_view text);

}  // namespace lirn
