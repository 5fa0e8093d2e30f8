/*
 * Turns tree-sitter parse trees into source spans, error lists and typed leaf values, and runs the
 * parser itself. collect_syntax_errors walks only subtrees flagged as holding errors and reports
 * each error or missing node it reaches. The Leaf conversions parse a node's whole text as a
 * double, a 32-bit unsigned or a 64-bit signed number. detail::Extractor owns one tree cursor and
 * one child buffer that all its calls share: push_children appends to that buffer, fail keeps the
 * first failure, and refuse and missing gather errors until take_refusals hands them over.
 * parse_tree makes a new parser for each call and polls a cancellation flag when one is given.
 */
#include "lirn/syntax/grammar/extract.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace lirn::grammar {

SourceSpan span_of(TSNode node) {
  const TSPoint start = ts_node_start_point(node);
  const TSPoint end = ts_node_end_point(node);
  return SourceSpan{ts_node_start_byte(node), ts_node_end_byte(node), start.row + 1,
                    start.column + 1,           end.row + 1,          end.column + 1};
}

namespace {

GrammarError unexpected_error(TSNode error_node, TSTreeCursor& cursor) {
  // Point at the first child that is itself wrong, so the error lands where
  // the trouble starts rather than spanning everything the parser skipped.
  TSNode target = error_node;
  // Reuses the caller's cursor from the error node down; when no child is itself wrong, the error
  // spans the whole error node.
  ts_tree_cursor_reset(&cursor, error_node);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do {
      const TSNode child = ts_tree_cursor_current_node(&cursor);
      if (ts_node_is_error(child) || ts_node_is_missing(child) || ts_node_has_error(child)) {
        target = child;
        break;
      }
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  GrammarError error;
  error.kind = GrammarErrorKind::Unexpected;
  error.start_byte = ts_node_start_byte(target);
  error.end_byte = ts_node_end_byte(target);
  return error;
}

GrammarError missing_error(TSNode node) {
  GrammarError error;
  error.kind = GrammarErrorKind::Missing;
  // The kind recorded is the type tree-sitter gives the node it had to insert.
  error.node_kind = ts_node_type(node);
  error.start_byte = ts_node_start_byte(node);
  error.end_byte = ts_node_end_byte(node);
  return error;
}

}  // namespace

std::vector<GrammarError> collect_syntax_errors(TSNode root) {
  std::vector<GrammarError> errors;
  // A second cursor, lent to unexpected_error, so the descent there never shares a cursor with the
  // walk below.
  TSTreeCursor helper = ts_tree_cursor_new(root);
  // Explicit stack of nodes still to visit, pushed in reverse child order so
  // they pop in document order. Trees may be nested tens of thousands deep.
  std::vector<TSNode> pending{root};
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  std::vector<TSNode> children;
  while (!pending.empty()) {
    const TSNode node = pending.back();
    pending.pop_back();
    // An error or missing node ends the descent: anything nested inside it is covered by the one
    // error reported here.
    if (ts_node_is_error(node)) {
      errors.push_back(unexpected_error(node, helper));
      continue;
    }
    if (ts_node_is_missing(node)) {
      errors.push_back(missing_error(node));
      continue;
    }
    // A subtree with no error anywhere below is never entered, so the walk only visits the damaged
    // part of the tree.
    if (!ts_node_has_error(node)) continue;
    // One buffer is reused for every node's children instead of being allocated per node.
    children.clear();
    ts_tree_cursor_reset(&cursor, node);
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      do {
        children.push_back(ts_tree_cursor_current_node(&cursor));
      } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    // Children A, B, C are pushed as C, B, A, so A is popped next and errors come out in document
    // order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  ts_tree_cursor_delete(&cursor);
  ts_tree_cursor_delete(&helper);
  return errors;
}

// ---- leaves ------------------------------------------------------------------

tl::expected<double, std::string> Leaf<double>::convert(const LeafInput& in) {
  double value = 0;
  const char* first = in.text.data();
  const char* last = first + in.text.size();
  // Empty text, a leading plus sign, whitespace and trailing characters all fail in
  // std::from_chars.
  const auto [ptr, ec] = std::from_chars(first, last, value);
  if (ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity and too small a zero, as a float parse
    // that rounds would give; strtod reports exactly that.
    const std::string copy(in.text);
    char* stop = nullptr;
    errno = 0;
    value = std::strtod(copy.c_str(), &stop);
    // Text that only partly parses stays invalid: for "1e999x" strtod stops at the x.
    if (stop != copy.c_str() + copy.size()) return tl::unexpected(std::string("invalid float literal"));
    return value;
  }
  // For "1.5x" parsing stops at the x, so ptr differs from last and the literal is rejected.
  if (ec != std::errc() || ptr != last) return tl::unexpected(std::string("invalid float literal"));
  return value;
}

tl::expected<std::uint32_t, std::string> Leaf<std::uint32_t>::convert(const LeafInput& in) {
  std::uint32_t value = 0;
  const char* first = in.text.data();
  const char* last = first + in.text.size();
  // For an unsigned target std::from_chars rejects a minus sign, so "-1" is an invalid digit, not
  // a wrapped value.
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // 4294967296, one past the largest uint32, takes this branch.
  if (ec == std::errc::result_out_of_range) {
    return tl::unexpected(std::string("number too large to fit in target type"));
  }
  if (ec != std::errc() || ptr != last) return tl::unexpected(std::string("invalid digit found in string"));
  return value;
}

tl::expected<std::int64_t, std::string> Leaf<std::int64_t>::convert(const LeafInput& in) {
  std::int64_t value = 0;
  const char* first = in.text.data();
  const char* last = first + in.text.size();
  const auto [ptr, ec] = std::from_chars(first, last, value);
  // 9223372036854775808 lands here, while -9223372036854775808 still fits.
  if (ec == std::errc::result_out_of_range) {
    return tl::unexpected(std::string("number too large to fit in target type"));
  }
  if (ec != std::errc() || ptr != last) return tl::unexpected(std::string("invalid digit found in string"));
  return value;
}

// ---- engine ----------------------------------------------------------------------

namespace detail {

TSFieldId resolve_field(const TSLanguage* language, std::string_view name) {
  // tree-sitter answers 0 for a name the language lacks; that case yields kUnknownField instead of
  // 0.
  const TSFieldId id = ts_language_field_id_for_name(language, name.data(), static_cast<std::uint32_t>(name.size()));
  return id == 0 ? kUnknownField : id;
}

TSSymbol resolve_symbol(const TSLanguage* language, std::string_view kind) {
  // The final true looks the kind up among named symbols.
  return ts_language_symbol_for_name(language, kind.data(), static_cast<std::uint32_t>(kind.size()), true);
}

Extractor::Extractor(std::string_view text, TSNode root, int max_depth)
    : max_depth(max_depth),
      text_(text), language_(ts_node_language(root)), cursor_(ts_tree_cursor_new(root)) {
  // Pre-sized to 256 entries; push_children grows it further when needed.
  children_.reserve(256);
}

Extractor::~Extractor() { ts_tree_cursor_delete(&cursor_); }

namespace {

// Makes room for `more` elements past the end, growing geometrically: a
// reservation of the exact size each time would copy the list on every call.
template <typename T>
void reserve_more(std::vector<T>& list, std::size_t more) {
  const std::size_t needed = list.size() + more;
  // With size 10, capacity 16 and 20 more, needed is 30 and the reservation is max(30, 32) = 32.
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

std::size_t Extractor::push_children(TSNode node, bool fields_only) {
  // Children are appended after any already in the buffer; callers read them from the returned
  // index up to child_count.
  const std::size_t begin = children_.size();
  // Resetting the shared cursor drops any walk in progress on it.
  ts_tree_cursor_reset(&cursor_, node);
  if (ts_tree_cursor_goto_first_child(&cursor_)) {
    do {
      const TSFieldId field = ts_tree_cursor_current_field_id(&cursor_);
      // With fields_only, a child that the cursor reports under no field (id 0) is left out.
      if (fields_only && field == 0) continue;
      // A node may have hundreds of thousands of children (a long run of
      // text a record refuses): once the list is full, room is made for all
      // of them at once rather than by doubling.
      if (children_.size() == children_.capacity()) reserve_more(children_, ts_node_child_count(node));
      children_.push_back(Child{ts_tree_cursor_current_node(&cursor_), field});
    } while (ts_tree_cursor_goto_next_sibling(&cursor_));
  }
  return begin;
}

LeafInput Extractor::leaf(TSNode node) const {
  // Offsets are clamped to the text: on 15 bytes a node at 10..20 yields bytes 10..15 and one
  // starting at 30 an empty view at 15.
  const std::uint32_t start = std::min<std::uint32_t>(ts_node_start_byte(node), text_.size());
  const std::uint32_t end = std::max(start, std::min<std::uint32_t>(ts_node_end_byte(node), text_.size()));
  // The view points into the caller's text and is valid only while that text lives.
  return LeafInput{text_.substr(start, end - start), node};
}

void Extractor::fail(TSNode at, std::string_view record, std::string_view field, std::string reason) {
  // Once error_ is set, later failures are dropped.
  if (error_) return;  // the innermost failure is the one reported
  GrammarError error;
  error.kind = GrammarErrorKind::Extraction;
  error.record = std::string(record);
  error.field = std::string(field);
  error.reason = std::move(reason);
  error.start_byte = ts_node_start_byte(at);
  error.end_byte = ts_node_end_byte(at);
  error_ = std::move(error);
}

void Extractor::refuse(TSNode at, std::string_view record, std::string_view field, std::string_view reason,
                       std::size_t more) {
  // more is the number of refusals the caller expects to follow: with more = 99 room for 100 is
  // made at once.
  reserve_more(refusals_, more + 1);
  GrammarError error;
  error.kind = GrammarErrorKind::Extraction;
  error.record = std::string(record);
  error.field = std::string(field);
  error.reason = std::string(reason);
  error.start_byte = ts_node_start_byte(at);
  error.end_byte = ts_node_end_byte(at);
  refusals_.push_back(std::move(error));
}

void Extractor::missing(TSNode at, std::string_view token) {
  GrammarError error;
  error.kind = GrammarErrorKind::Missing;
  error.node_kind = std::string(token);
  // The error has zero width at the end of `at`, where the expected token would follow.
  error.start_byte = ts_node_end_byte(at);
  error.end_byte = error.start_byte;
  refusals_.push_back(std::move(error));
}

void Extractor::take_refusals(std::vector<GrammarError>& errors) {
  // An empty target takes the whole vector; otherwise refusals are appended in order, and
  // refusals_ is left empty in both cases.
  if (errors.empty()) {
    errors = std::move(refusals_);
  } else {
    errors.insert(errors.end(), std::make_move_iterator(refusals_.begin()), std::make_move_iterator(refusals_.end()));
  }
  refusals_.clear();
}

// Error and extra nodes produce no record value.
bool is_skipped(TSNode node) { return ts_node_is_error(node) || ts_node_is_extra(node); }

namespace {

// tree-sitter asks this now and then during a parse; true stops it.
bool parse_cancelled(TSParseState* state) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(state->payload);
  // A relaxed load is enough: the flag is only polled and orders no other data.
  return cancel->load(std::memory_order_relaxed);
}

// Hands tree-sitter all remaining text from `byte`; past the end it returns an empty chunk with
// *read set to 0, which tells tree-sitter the input has ended.
const char* read_text(void* payload, std::uint32_t byte, TSPoint, std::uint32_t* read) {
  const auto* text = static_cast<const std::string_view*>(payload);
  if (byte >= text->size()) {
    *read = 0;
    return "";
  }
  *read = static_cast<std::uint32_t>(text->size() - byte);
  return text->data() + byte;
}

}  // namespace

TSTree* parse_tree(const TSLanguage* language, std::string_view text, const ParseOptions& options) {
  // A new parser for each call, deleted before returning; the tree belongs to the caller and is
  // released with delete_tree.
  TSParser* parser = ts_parser_new();
  if (parser == nullptr) return nullptr;
  TSTree* tree = nullptr;
  // When the language cannot be set, nothing is parsed and nullptr is returned.
  if (ts_parser_set_language(parser, language)) {
    if (options.cancel == nullptr) {
      tree = ts_parser_parse_string(parser, options.old_tree, text.data(), static_cast<std::uint32_t>(text.size()));
    } else {
      // The payload points at the local text, which outlives this call since the parse finishes
      // before it returns.
      TSInput input{&text, read_text, TSInputEncodingUTF8, nullptr};
      // The const_cast only fits the void* payload; parse_cancelled reads the flag and never
      // writes it.
      TSParseOptions parse_options{const_cast<std::atomic<bool>*>(options.cancel), parse_cancelled};
      tree = ts_parser_parse_with_options(parser, options.old_tree, input, parse_options);
    }
  }
  ts_parser_delete(parser);
  return tree;
}

void delete_tree(TSTree* tree) { ts_tree_delete(tree); }

}  // namespace detail
}  // namespace lirn::grammar
