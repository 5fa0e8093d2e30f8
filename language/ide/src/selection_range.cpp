/*
 * Clamps every symbol's selection range into its own range, for the symbol and all nested
 * children, using an explicit stack so deep nesting does not deepen the call stack.
 */
#include "lirn/ide/selection_range.hpp"

#include <vector>

namespace lirn {
namespace {

void clamp_one(DocumentSymbol& symbol) {
  Range& sel = symbol.selection_range;
  const Range& range = symbol.range;
  if (sel.start < range.start) sel.start = range.start;
  if (sel.end > range.end) sel.end = range.end;
  // If the selection lies before the range, both ends can cross, so it collapses to an empty span.
  // For example, a selection of 1..3 inside a range of 5..10 becomes 5..5.
  if (sel.end < sel.start) sel.end = sel.start;
}

}  // namespace

void clamp_selection_range(DocumentSymbol& symbol) {
  std::vector<DocumentSymbol*> pending{&symbol};
  while (!pending.empty()) {
    DocumentSymbol* current = pending.back();
    pending.pop_back();
    clamp_one(*current);
    if (current->children) {
      for (DocumentSymbol& child : *current->children) pending.push_back(&child);
    }
  }
}

}  // namespace lirn
