/*
 * Maps byte offsets to (line, byte column) by counting line feeds before them, and character
 * columns to byte columns by decoding UTF-8. decode_line records where each character starts so
 * that char_index_at can binary search those starts.
 */
#include "lirn/text/positions.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lirn/text/utf8.hpp"

namespace lirn {

std::size_t count_newlines(std::string_view text) {
  std::size_t count = 0;
  const char* at = text.data();
  const char* const end = at + text.size();
  // memchr must not see the null data of an empty view.
  while (at != end) {
    at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (at == nullptr) break;
    ++count;
    ++at;
  }
  return count;
}

Position byte_offset_to_position(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  const std::string_view before = text.substr(0, offset);
  const auto line = static_cast<std::uint32_t>(count_newlines(before));
  const auto last_break = before.rfind('\n');
  // With no "\n" before offset the line starts at byte 0; for "ab\ncd" at offset 4 the break is
  // byte 2, so the column is 4 - 3 = 1.
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  return {line, static_cast<std::uint32_t>(offset - line_start)};
}

std::uint32_t byte_column(std::string_view line, std::uint64_t characters) {
  std::uint64_t column = 0;
  std::size_t i = 0;
  for (; i < line.size() && characters > 0; --characters) i += decode_utf8(line, i).width;
  // Characters still wanted after the line runs out add one byte each: "" with 3 gives 3.
  column = i + characters;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(column, std::numeric_limits<std::uint32_t>::max()));
}

std::vector<LineChar> decode_line(std::string_view line) {
  std::vector<LineChar> chars;
  for (std::size_t i = 0; i < line.size();) {
    const auto c = decode_utf8(line, i);
    chars.push_back({c.value, i});
    i += c.width;
  }
  return chars;
}

std::size_t char_index_at(const std::vector<LineChar>& chars, std::size_t line_size, std::size_t column) {
  if (column >= line_size || chars.empty()) return chars.size();
  const auto after = std::upper_bound(chars.begin(), chars.end(), column,
                                      [](std::size_t c, const LineChar& ch) { return c < ch.start; });
  return static_cast<std::size_t>(after - chars.begin()) - 1;
}

}  // namespace lirn
