/*
 * Stores each line's starting offset once, so a position costs a binary search plus one
 * subtraction.
 */
#include "lirn/text/position_index.hpp"

#include <algorithm>

namespace lirn {

PositionIndex::PositionIndex(std::string_view text) : text_(text), line_starts_{0} {
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    line_starts_.push_back(at + 1);
  }
}

Position PositionIndex::position(std::size_t offset) const {
  offset = std::min(offset, text_.size());
  const auto next = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
  // upper_bound finds the first line start after offset; the line before it holds offset.
  const auto line = static_cast<std::size_t>(next - line_starts_.begin()) - 1;
  return {static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(offset - line_starts_[line])};
}

}  // namespace lirn
