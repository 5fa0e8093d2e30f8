// The outline of a Lirn file: groups "Schema" (when the file uses a schema),
// "Rules" and "Tests", found from the grammar parse and a line scan. Columns
// are byte offsets within the line. Pure function, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/lsp/selection_range.hpp"
#include "lirn/lsp/types.hpp"

namespace lirn {

std::vector<DocumentSymbol> document_symbols(std::string_view text);

}  // namespace lirn
