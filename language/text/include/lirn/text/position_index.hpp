// Fast byte offset to (line, byte column) conversion for analyses that
// place many diagnostics in one text. Pure, thread-safe once built.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lirn/text/position.hpp"

namespace lirn {

// Remembers where each line of a text starts, so a position costs a binary
// search instead of a count from the start of the text. Gives exactly what
// byte_offset_to_position gives; the text must outlive the index.
class PositionIndex {
 public:
  explicit PositionIndex(std::string_view text);

  // (line, byte column) of `offset`, lines split at "\n".
  Position position(std::size_t offset) const;

 private:
  std::string_view text_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace lirn
