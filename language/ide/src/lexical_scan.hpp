// What a lexical scan of a Lirn or Cedar text finds before the grammar runs:
// the `//` comments, and the opening quote of a string that never closes.
// Both languages read strings alike: they may span lines and a backslash
// escapes any character, the line feed included; a `//` inside a string is
// text, and a `"` inside a comment is comment. Pure functions.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace lirn {

struct LexicalScan {
  // The `//` comments as sorted, disjoint [start, end) byte ranges, each up
  // to its line feed.
  std::vector<std::pair<std::size_t, std::size_t>> comments;
  std::optional<std::size_t> unterminated_string;
};

LexicalScan scan_text(std::string_view text);

// True when every byte of [begin, end) (clipped to the text) is white space
// or lies in a comment; so also for an empty range.
bool only_comments_or_blanks(std::string_view text, const LexicalScan& scan, std::size_t begin, std::size_t end);

}  // namespace lirn
