#include "lirn/text/position_index.hpp"

#include <algorithm>

#include "lirn/text/utf8.hpp"

namespace lirn {

PositionIndex::PositionIndex(std::string_view text) : text_(text), line_starts_{0} {
  // A "\n" byte is never part of a longer UTF-8 sequence, so decoding from a
  // line start meets the same character boundaries as decoding from byte 0.
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    line_starts_.push_back(at + 1);
  }
}

Position PositionIndex::position(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  const auto line = static_cast<std::size_t>(next - line_starts_.begin()) - 1;
  std::uint32_t character = 0;
  for (std::size_t i = line_starts_[line]; i < offset; ++character) i += decode_utf8(text_, i).width;
  return {static_cast<std::uint32_t>(line), character};
}

}  // namespace lirn
