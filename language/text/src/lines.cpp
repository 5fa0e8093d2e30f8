/*
 * Splits a text into line views at "\n", dropping one "\r" before each break, and counts lines
 * from the "\n" count alone, so both give the same number.
 */
#include "lirn/text/lines.hpp"

#include <algorithm>

namespace lirn {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::size_t count_lines(std::string_view text) {
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  // A last line without a final "\n" adds one: "a" and "a\n" both give 1, "" gives 0.
  return feeds + (text.empty() || text.back() == '\n' ? 0 : 1);
}

}  // namespace lirn
