/*
 * Builds folding regions from a syntax tree and its text: one for each multi-line node of a kind
 * the document's grammar folds, and one for each run of two or more line comments. Nodes are found
 * by a cursor walk over the tree; comment lines are found by scanning the text line by line, with
 * the tree used only to reject a "//" inside a token. Each region runs from the end of its first
 * line, which stays visible, to the end of its last folded line. The result is sorted by start,
 * outer regions first, with exact duplicates removed.
 */
#include "lirn/ide/folding_ranges.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace lirn {
namespace {

// The node kinds each grammar folds, as its queries/folds.scm lists them.
constexpr std::array<std::string_view, 9> kLirnFolds = {"ModDef",   "EntityDef",   "AbstractDef",
                                                        "ActionDef", "TestBlock",  "TestEntity",
                                                        "ExpectBlock", "RuleDef",  "AssertDef"};
constexpr std::array<std::string_view, 5> kCedarFolds = {"Policy", "Condition_When", "Condition_Unless",
                                                          "Expr_RecordLit", "Expr_SetLit"};
constexpr std::array<std::string_view, 5> kSchemaFolds = {"NamespaceDecl", "EntityDecl", "ActionDecl",
                                                           "TypeAliasDecl", "RecordType"};

// Lirn, and any value the switch does not name, falls through to the Lirn list.
std::span<const std::string_view> folded_kinds(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::CedarPolicy: return kCedarFolds;
    case DocumentKind::CedarSchema: return kSchemaFolds;
    case DocumentKind::Lirn: break;
  }
  return kLirnFolds;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The end of the line holding `offset`: its line feed (before a carriage
// return that precedes it), or the end of the text.
std::size_t line_end(std::string_view text, std::size_t offset) {
  std::size_t end = text.find('\n', offset);
  if (end == std::string_view::npos) end = text.size();
  // For "ab\r\ncd" and offset 0 the feed is at 3, and the carriage return before it gives 2.
  return end > offset && text[end - 1] == '\r' ? end - 1 : end;
}

std::size_t line_start(std::string_view text, std::size_t offset) {
  // A line feed at `offset` itself is not searched, so an offset on a feed belongs to the line
  // that feed ends.
  const std::size_t feed = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  return feed == std::string_view::npos ? 0 : feed + 1;
}

// The region of a block spanning bytes [start, end), or nothing when it
// folds no line.
std::optional<FoldingRegion> block_region(std::string_view text, std::size_t start, std::size_t end) {
  const std::size_t first_end = line_end(text, start);
  std::size_t last_start = line_start(text, end);
  const std::string_view last = text.substr(last_start, end - last_start);
  const bool closing_only = std::all_of(last.begin(), last.end(), [](char c) {
    return is_blank(c) || c == '}' || c == ')' || c == ']' || c == ';' || c == ',';
  });
  std::size_t fold_end = end;
  // A last line holding only closers such as "}" stays visible: for "Policy {\n  a;\n}" the fold
  // ends at byte 13, before the feed, not at 15.
  if (closing_only && last_start > 0) fold_end = line_end(text, last_start - 1);
  // The fold must cross the first line's feed; otherwise there is nothing to hide and no region is
  // made.
  if (fold_end <= first_end || text.find('\n', first_end) >= fold_end) return std::nullopt;
  return FoldingRegion{static_cast<std::uint32_t>(first_end), static_cast<std::uint32_t>(fold_end), FoldKind::Block};
}

// Every folded node, walked with the tree's cursor (no recursion, so any
// depth is safe).
void add_blocks(std::vector<FoldingRegion>& out, DocumentKind kind, const TSTree* tree, std::string_view text) {
  const auto kinds = folded_kinds(kind);
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  for (bool more = true; more;) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const std::string_view type = ts_node_type(node);
    if (std::find(kinds.begin(), kinds.end(), type) != kinds.end()) {
      // The node's end byte is kept within the text before it is used to index it.
      const std::size_t end = std::min<std::size_t>(ts_node_end_byte(node), text.size());
      if (auto region = block_region(text, ts_node_start_byte(node), end)) out.push_back(*region);
    }
    // A node on one line holds no block that folds.
    const bool one_line = ts_node_start_point(node).row == ts_node_end_point(node).row;
    // Children of a one-line node are skipped; a multi-line node descends before its siblings are
    // tried.
    if (!one_line && ts_tree_cursor_goto_first_child(&cursor)) continue;
    // With no next sibling, the cursor climbs until one exists; failing to climb above the root
    // ends the walk.
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
}

// Whether the line starting at `start` holds only a line comment: it begins
// with "//" that no token (a string spanning lines) covers.
bool comment_line(TSNode root, std::string_view text, std::size_t start) {
  const std::size_t at = text.find_first_not_of(" \t\r\f\v", start);
  // The blank set leaves out '\n', so on a blank line the search stops at its feed and the line
  // breaks any run.
  if (at == std::string_view::npos || text.compare(at, 2, "//") != 0) return false;
  const TSNode covering =
      ts_node_descendant_for_byte_range(root, static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at + 2));
  // A leaf node covering both slashes means they lie inside a token, so the line does not count.
  const bool inside_token = ts_node_child_count(covering) == 0 && ts_node_start_byte(covering) <= at &&
                            ts_node_end_byte(covering) >= at + 2;
  return !inside_token;
}

// Runs of two or more comment lines.
void add_comment_runs(std::vector<FoldingRegion>& out, const TSTree* tree, std::string_view text) {
  const TSNode root = ts_tree_root_node(tree);
  // The first and last comment lines' ends, and the number of lines in the current run.
  std::size_t run_first_end = 0, run_last_end = 0, run_lines = 0;
  const auto close_run = [&] {
    if (run_lines >= 2) {
      out.push_back({static_cast<std::uint32_t>(run_first_end), static_cast<std::uint32_t>(run_last_end),
                     FoldKind::Comment});
    }
    run_lines = 0;
  };
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = line_end(text, start);
    if (comment_line(root, text, start)) {
      // Only the first line of a run sets its start, so that line stays visible when folded.
      if (run_lines++ == 0) run_first_end = end;
      run_last_end = end;
    } else {
      close_run();
    }
    const std::size_t feed = text.find('\n', start);
    // A last line with no feed ends the scan; the close_run after the loop still flushes a run
    // that reaches the end of the text.
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  close_run();
}

}  // namespace

std::vector<FoldingRegion> folding_ranges(DocumentKind kind, const TSTree* tree, std::string_view text) {
  std::vector<FoldingRegion> out;
  // Without a tree there are no regions, not even for comments.
  if (tree == nullptr) return out;
  add_blocks(out, kind, tree, text);
  add_comment_runs(out, tree, text);
  std::sort(out.begin(), out.end(), [](const FoldingRegion& a, const FoldingRegion& b) {
    // On equal starts the longer region comes first, so an outer fold precedes an inner one.
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  // Two nodes covering the same bytes give one region.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const FoldingRegion& a, const FoldingRegion& b) {
                          return a.start == b.start && a.end == b.end;
                        }),
            out.end());
  return out;
}

}  // namespace lirn
