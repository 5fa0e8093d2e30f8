// Keeps every outline entry's selection range inside its range, as editors
// require. Shared by the Lirn and Cedar outlines. Pure function, thread-safe.
#pragma once

#include "lirn/ide/types.hpp"

namespace lirn {

// Positions compare as (line, character) pairs. A selection start before the
// range start moves to the range start; a selection end after the range end
// moves to the range end; a selection end that now lies before the selection
// start moves to the selection start. Applied to the symbol and to every
// descendant (walked with an explicit stack, so any depth is safe).
void clamp_selection_range(DocumentSymbol& symbol);

}  // namespace lirn
