/*
 * Builds a lookup from each name written right after "allow " or "deny " to the byte offset where
 * that name starts, plus the byte offset where each line begins. The constructor scans the whole
 * text once for each keyword and once for newlines. Lookups then use a table for names made only
 * of word characters and a direct search for any other name. first_on_a_line turns the allow and
 * deny offsets into line and byte-column pairs. The tables hold string_views into the text given
 * to the constructor, so that text must outlive the index.
 */
#include "lirn/ide/rule_headers.hpp"

#include <algorithm>
#include <string>

#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

// Underscore counts as a word character alongside whatever is_alphanumeric accepts.
bool is_word_char(char32_t c) { return c == U'_' || is_alphanumeric(c); }

// Byte length of the run of word characters starting at `from`.
std::size_t word_length(std::string_view text, std::size_t from) {
  // Each step decodes one UTF-8 character and advances by its byte width. For example, "ab c" from
  // 0 stops at the space and gives 2, and a start at the end of the text gives 0.
  std::size_t end = from;
  while (end < text.size()) {
    const DecodedChar c = decode_utf8(text, end);
    if (!is_word_char(c.value)) break;
    end += c.width;
  }
  return end - from;
}

// An empty name is never a word; otherwise the run from byte 0 must cover the entire name.
bool is_word(std::string_view name) { return !name.empty() && word_length(name, 0) == name.size(); }

void index_keyword(std::string_view text, std::string_view keyword,
                   std::unordered_map<std::string_view, std::size_t>& table) {
  // Searching again from at + 1 finds every occurrence, overlapping ones included.
  for (std::size_t at = text.find(keyword); at != std::string_view::npos; at = text.find(keyword, at + 1)) {
    const std::size_t start = at + keyword.size();
    const std::size_t length = word_length(text, start);
    // A keyword followed by no word character is skipped. emplace keeps the first offset when a
    // name repeats. For example, "allow read" gives table["read"] = 6.
    if (length > 0) table.emplace(text.substr(start, length), start);
  }
}

}  // namespace

RuleHeaderIndex::RuleHeaderIndex(std::string_view text) : text_(text) {
  index_keyword(text, "allow ", allow_);
  index_keyword(text, "deny ", deny_);
  line_starts_.push_back(0);
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    line_starts_.push_back(at + 1);
  }
}

std::optional<RuleHeaderIndex::LinePlace> RuleHeaderIndex::first_on_a_line(std::string_view name) const {
  const auto place = [&](std::optional<std::size_t> offset) -> std::optional<LinePlace> {
    if (!offset) return std::nullopt;
    const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), *offset);
    const auto line = static_cast<std::size_t>(next - line_starts_.begin()) - 1;
    return LinePlace{line, *offset - line_starts_[line]};
  };
  const auto allow = place(first_allow(name));
  const auto deny = place(first_deny(name));
  // When both names exist, the one on the earlier line wins, and allow wins when they share a
  // line, whatever their columns.
  if (allow && (!deny || allow->line <= deny->line)) return allow;
  return deny;
}

std::optional<std::size_t> RuleHeaderIndex::lookup(const Table& table, std::string_view keyword,
                                                   std::string_view name) const {
  // Only whole-word names can be keys, since the constructor stores word runs alone.
  if (is_word(name)) {
    const auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
  }
  // A name that is not one word is never cut out of the text as a word, so
  // it is searched for directly (rare: rule names are identifiers).
  const std::string needle = std::string(keyword) + std::string(name);
  for (std::size_t at = text_.find(needle); at != std::string_view::npos; at = text_.find(needle, at + 1)) {
    const std::size_t end = at + needle.size();
    // A match counts only if no word character follows it or it ends the text. The result is the
    // offset of the name, past the keyword.
    if (end >= text_.size() || !is_word_char(decode_utf8(text_, end).value)) return at + keyword.size();
  }
  return std::nullopt;
}

}  // namespace lirn
