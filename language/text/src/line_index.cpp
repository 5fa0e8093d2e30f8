#include "lirn/text/line_index.hpp"

#include <algorithm>
#include <cstring>

#include "lirn/text/utf8.hpp"

namespace lirn {

LineIndex::LineIndex(std::string_view text, LineBreaks breaks) : text_(text), starts_{0} {
  if (text.empty()) return;  // memchr must not see the null data of an empty view
  // Counted first, so that a large text's index holds no spare room.
  starts_.reserve(1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  // Most texts have no "\r": then both rules break at "\n" only, and memchr
  // finds those several times faster than a loop over every byte. Editors
  // build an index per revision of texts of a megabyte.
  if (breaks == LineBreaks::Newline || std::memchr(text.data(), '\r', text.size()) == nullptr) {
    for (const char* at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;) {
      ++at;
      starts_.push_back(static_cast<std::size_t>(at - text.data()));
    }
    return;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      starts_.push_back(i + 1);
    } else if (text[i] == '\r' && breaks == LineBreaks::Any) {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      starts_.push_back(i + 1);
    }
  }
}

// Where the line's text ends: before "\n", "\r\n" or a lone "\r". Under the
// Newline rule a lone "\r" never ends a line, so the "\r" found here can only
// be the one of "\r\n".
std::size_t LineIndex::line_end(std::size_t line) const {
  if (line + 1 >= starts_.size()) return text_.size();
  std::size_t end = starts_[line + 1] - 1;
  if (text_[end] == '\n' && end > starts_[line] && text_[end - 1] == '\r') --end;
  return end;
}

std::size_t units_of(char32_t c, std::size_t bytes, PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::Utf8: return bytes;
    case PositionEncoding::Utf16: return c >= 0x10000 ? 2 : 1;
    case PositionEncoding::Utf32: return 1;
  }
  return 1;
}

Position LineIndex::position(std::size_t offset, PositionEncoding encoding) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
  const auto line = static_cast<std::size_t>(next - starts_.begin()) - 1;
  const std::size_t end = std::min(offset, line_end(line));
  std::size_t column = 0;
  for (std::size_t i = starts_[line]; i < end;) {
    const auto c = decode_utf8(text_, i);
    if (i + c.width > end) break;  // `offset` lies inside this character
    column += units_of(c.value, c.width, encoding);
    i += c.width;
  }
  return {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(column)};
}

std::size_t LineIndex::offset(Position position, PositionEncoding encoding) const {
  if (position.line >= starts_.size()) return text_.size();
  const std::size_t end = line_end(position.line);
  std::size_t i = starts_[position.line];
  for (std::size_t column = 0; i < end;) {
    const auto c = decode_utf8(text_, i);
    column += units_of(c.value, c.width, encoding);
    if (column > position.character) break;
    i += c.width;
  }
  return i;
}

}  // namespace lirn
