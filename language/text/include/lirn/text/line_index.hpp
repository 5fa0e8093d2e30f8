// Conversion between byte offsets in a UTF-8 text and (line, column)
// positions, with columns counted in UTF-8 bytes, UTF-16 code units or
// Unicode scalar values. Editors count in one of these units and this
// library in bytes, so every position that crosses between the two goes
// through here. Pure, thread-safe once built; the text must outlive it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lirn/text/position.hpp"

namespace lirn {

enum class PositionEncoding { Utf8, Utf16, Utf32 };

// What ends a line.
enum class LineBreaks {
  // "\n", "\r\n" and a lone "\r": how editors count lines.
  Any,
  // "\n" only, with a "\r" just before it left out of the line: how the
  // language library's scanners count lines. A lone "\r" is then an
  // ordinary character of its line.
  Newline,
};

class LineIndex {
 public:
  explicit LineIndex(std::string_view text, LineBreaks breaks = LineBreaks::Any);

  // At least 1: the empty text has one empty line, and a text ending in a
  // line break has an empty last line after it.
  std::size_t line_count() const { return starts_.size(); }

  // The position of `offset`. An offset past the end counts as the end; one
  // inside a line break as the end of that line's text; one inside a
  // character as that character's start.
  Position position(std::size_t offset, PositionEncoding encoding) const;

  // The byte offset of `position`. A line past the last one gives the end of
  // the text; a column past the end of its line gives the end of the line's
  // text (before its break); a column inside a character (the second half of
  // a UTF-16 surrogate pair) gives that character's start.
  std::size_t offset(Position position, PositionEncoding encoding) const;

 private:
  std::size_t line_end(std::size_t line) const;

  std::string_view text_;
  std::vector<std::size_t> starts_;  // byte offset where each line begins
};

// How many of `encoding`'s units the character `c`, `bytes` long in UTF-8,
// counts for.
std::size_t units_of(char32_t c, std::size_t bytes, PositionEncoding encoding);

}  // namespace lirn
