// A place in a text as editors count it: a line and a column within it.
// Plain values; what `character` counts is fixed by whoever builds one.
#pragma once

#include <cstdint>

namespace lirn {

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

}  // namespace lirn
