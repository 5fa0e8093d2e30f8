#include "lirn/ide/selection_ranges.hpp"

#include <algorithm>

namespace lirn {
namespace {

ByteSpan span_of(TSNode node) { return {ts_node_start_byte(node), ts_node_end_byte(node)}; }

// The nodes from the root down to the smallest one holding `offset`, found
// by descending with the tree's cursor (no recursion, and no walk back up
// through parents, which tree-sitter finds from the root each time).
std::vector<TSNode> path_to(const TSTree* tree, std::uint32_t offset) {
  std::vector<TSNode> path;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  path.push_back(ts_tree_cursor_current_node(&cursor));
  while (ts_tree_cursor_goto_first_child_for_byte(&cursor, offset) >= 0) {
    const TSNode child = ts_tree_cursor_current_node(&cursor);
    if (ts_node_start_byte(child) > offset) break;  // the offset lies in the space before it
    path.push_back(child);
  }
  ts_tree_cursor_delete(&cursor);
  return path;
}

// A name, string or number token, which a selection starting at its end
// means rather than the punctuation or space after it.
bool word_token(TSNode node) { return ts_node_child_count(node) == 0 && ts_node_is_named(node); }

// The path to the token under the cursor; a cursor right after a word and
// not on another one selects that word.
std::vector<TSNode> path_at(const TSTree* tree, std::uint32_t offset) {
  auto path = path_to(tree, offset);
  if (offset == 0 || word_token(path.back())) return path;
  auto before = path_to(tree, offset - 1);
  if (word_token(before.back()) && ts_node_end_byte(before.back()) == offset) return before;
  return path;
}

}  // namespace

std::vector<ByteSpan> selection_spans(const TSTree* tree, std::string_view text, std::size_t offset) {
  const ByteSpan document{0, static_cast<std::uint32_t>(text.size())};
  std::vector<ByteSpan> spans;
  if (tree != nullptr) {
    const auto path = path_at(tree, static_cast<std::uint32_t>(std::min(offset, text.size())));
    for (auto node = path.rbegin(); node != path.rend(); ++node) {
      const ByteSpan span = span_of(*node);
      // Wrapper nodes (an item around its rule) cover the same text: one step.
      if (span.end > document.end || (!spans.empty() && span == spans.back())) continue;
      spans.push_back(span);
    }
  }
  if (spans.empty() || spans.back() != document) spans.push_back(document);
  if (spans.size() > kMaxSelectionLevels) {
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(kMaxSelectionLevels - 3), spans.end() - 3);
  }
  return spans;
}

}  // namespace lirn
