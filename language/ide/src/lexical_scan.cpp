#include "lexical_scan.hpp"

#include <algorithm>
#include <cstring>

namespace lirn {
namespace {

// Where `c` is next at or after `from`, or the text's size. memchr skips
// the bytes between far faster than a loop over each: every revision of a
// large file is scanned.
std::size_t next_byte(std::string_view text, std::size_t from, char c) {
  if (from >= text.size()) return text.size();
  const void* at = std::memchr(text.data() + from, c, text.size() - from);
  return at == nullptr ? text.size() : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

// Where the next `//` starts at or after `from`, or the text's size.
std::size_t next_comment(std::string_view text, std::size_t from) {
  for (std::size_t slash = next_byte(text, from, '/'); slash < text.size(); slash = next_byte(text, slash + 1, '/')) {
    if (slash + 1 < text.size() && text[slash + 1] == '/') return slash;
  }
  return text.size();
}

// The end of the string whose opening quote is at `open` (past its closing
// quote), or nothing when it never closes. Backslashes are looked for only
// before the next quote, so that a text without any is not searched to its
// end for one at every string.
std::optional<std::size_t> string_end(std::string_view text, std::size_t open) {
  std::size_t i = open + 1;
  for (;;) {
    const std::size_t quote = next_byte(text, i, '"');
    if (quote >= text.size()) return std::nullopt;
    const void* escape = std::memchr(text.data() + i, '\\', quote - i);
    if (escape == nullptr) return quote + 1;
    i = static_cast<std::size_t>(static_cast<const char*>(escape) - text.data()) + 2;  // past the escaped character
  }
}

}  // namespace

LexicalScan scan_text(std::string_view text) {
  LexicalScan scan;
  std::size_t i = 0;
  // Both found once and again only when passed, so that a byte absent from
  // a long stretch is not searched for across it at every stop.
  std::size_t quote = next_byte(text, 0, '"');
  std::size_t comment = next_comment(text, 0);
  while (i < text.size()) {
    if (quote < i) quote = next_byte(text, i, '"');
    if (comment < i) comment = next_comment(text, i);
    if (quote < comment) {
      const auto end = string_end(text, quote);
      if (!end) {
        scan.unterminated_string = quote;
        return scan;
      }
      i = *end;
    } else if (comment < text.size()) {
      const std::size_t end = next_byte(text, comment, '\n');
      scan.comments.emplace_back(comment, end);
      i = end;
    } else {
      break;
    }
  }
  return scan;
}

bool only_comments_or_blanks(std::string_view text, const LexicalScan& scan, std::size_t begin, std::size_t end) {
  const auto blank = [](char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; };
  end = std::min(end, text.size());
  auto comment = scan.comments.begin();
  for (std::size_t i = begin; i < end; ++i) {
    while (comment != scan.comments.end() && comment->second <= i) ++comment;
    const bool in_comment = comment != scan.comments.end() && comment->first <= i;
    if (!in_comment && !blank(text[i])) return false;
  }
  return true;
}

}  // namespace lirn
