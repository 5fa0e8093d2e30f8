// Where a cut is safe, judged from the raw text: a line that starts (in its
// first column) with a top-level item's keyword, outside any brace, string
// or comment, right after a code line that ended an item with `;` or `}`,
// with only blank lines between. Neither the line before the cut nor the
// item after it may hold a comment: the formatter moves comments next to
// the items around them, and a cut there would move them differently.
#include "piecewise_format.hpp"

#include <array>
#include <vector>

#include "lirn/ide/format.hpp"

namespace lirn::cli {
namespace {

struct LineFacts {
  std::size_t offset = 0;
  bool starts_plain = false;  // at brace depth 0, outside a string
  bool blank = true;
  bool comment = false;
  char last = '\0';  // last character of code (outside strings and comments)
};

// One pass over the text, tracking strings (with escapes), `//` comments and
// brace depth.
std::vector<LineFacts> line_facts(std::string_view text) {
  std::vector<LineFacts> lines;
  bool in_string = false;
  long depth = 0;
  std::size_t i = 0;
  while (i <= text.size()) {
    LineFacts line;
    line.offset = i;
    line.starts_plain = !in_string && depth == 0;
    for (; i < text.size() && text[i] != '\n'; ++i) {
      const char c = text[i];
      if (c != ' ' && c != '\t' && c != '\r') line.blank = false;
      if (in_string) {
        if (c == '\\') ++i;
        else if (c == '"') in_string = false;
        line.last = '"';
        continue;
      }
      if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
        line.comment = true;
        while (i < text.size() && text[i] != '\n') ++i;
        break;
      }
      if (c == '"') in_string = true;
      if (c == '{') ++depth;
      if (c == '}') --depth;
      if (c != ' ' && c != '\t' && c != '\r') line.last = c;
    }
    lines.push_back(line);
    ++i;  // past the line feed (or the end)
  }
  return lines;
}

bool starts_with_item_keyword(std::string_view line) {
  static constexpr std::array<std::string_view, 5> kKeywords{"allow ", "deny ", "test ", "mod ", "assert "};
  for (const auto keyword : kKeywords) {
    if (line.substr(0, keyword.size()) == keyword) return true;
  }
  return false;
}

// Lines where an item starts and the text before it is closed off.
std::vector<std::size_t> item_starts(std::string_view text, const std::vector<LineFacts>& lines) {
  std::vector<std::size_t> starts;
  std::size_t previous = lines.size();  // last non-blank line so far
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const auto& line = lines[n];
    if (line.blank) continue;
    const bool after_item = previous < lines.size() && !lines[previous].comment &&
                            (lines[previous].last == ';' || lines[previous].last == '}');
    if (line.starts_plain && after_item && starts_with_item_keyword(text.substr(line.offset))) starts.push_back(n);
    previous = n;
  }
  return starts;
}

// Offsets to cut at: item starts whose item (up to the next start) has no
// comment, each at least `piece_bytes` after the previous cut.
std::vector<std::size_t> cuts(std::string_view text, std::size_t piece_bytes) {
  const auto lines = line_facts(text);
  const auto starts = item_starts(text, lines);
  std::vector<std::size_t> out;
  std::size_t last_cut = 0;
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const std::size_t offset = lines[starts[s]].offset;
    if (offset - last_cut < piece_bytes) continue;
    const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : lines.size();
    bool commented = false;
    for (std::size_t n = starts[s]; n < end && !commented; ++n) commented = lines[n].comment;
    if (commented) continue;
    out.push_back(offset);
    last_cut = offset;
  }
  return out;
}

}  // namespace

tl::expected<std::string, std::string> format_in_pieces(std::string_view text, std::size_t piece_bytes) {
  if (text.size() <= piece_bytes || is_copied_as_written(text)) return format_source(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t begin = 0;
  auto offsets = cuts(text, piece_bytes);
  offsets.push_back(text.size());
  for (const std::size_t end : offsets) {
    auto piece = format_source(text.substr(begin, end - begin));
    if (!piece) return piece;
    // The whole file's formatting separates items by one empty line.
    if (begin > 0) out += '\n';
    out += *piece;
    begin = end;
  }
  return out;
}

}  // namespace lirn::cli
