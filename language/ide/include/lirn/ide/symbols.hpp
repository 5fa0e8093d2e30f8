// Outline of Lirn files: a "Schema" group (when the file uses a schema),
// a "Rules" group and a "Tests" group. Pure function, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// The outline of `text`. Rules and tests come from the grammar parse; their
// lines, and the whole schema group, are found by scanning the text line by
// line. Columns count bytes within the line. A text the grammar cannot turn
// into a tree gives an empty outline.
std::vector<DocumentSymbol> document_symbols(std::string_view text);

}  // namespace lirn
