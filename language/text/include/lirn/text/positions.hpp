// Conversions between byte offsets in a UTF-8 text and the positions the
// language library reports: lines split at "\n", columns in bytes. The
// server turns these into the editor's unit (see line_index.hpp). Pure
// functions, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lirn/text/position.hpp"

namespace lirn {

// How many "\n" the text holds. Faster than a loop over every byte on the
// texts of a megabyte that each revision counts in several places.
std::size_t count_newlines(std::string_view text);

// (line, byte column) of a byte offset: lines split at "\n" ("\r" is a byte
// of its line). An offset past the end gives the end of the text.
Position byte_offset_to_position(std::string_view text, std::size_t offset);

// The byte column where the `characters`-th character (Unicode scalar
// value, from 0) of `line` starts. Columns past the end of the line count
// one byte each, so a range that reaches past the line's end still does.
std::uint32_t byte_column(std::string_view line, std::uint64_t characters);

// A character of a line and the byte column where it starts.
struct LineChar {
  char32_t value = 0;
  std::size_t start = 0;
};

// Every character of `line` (malformed bytes decode as one U+FFFD each).
std::vector<LineChar> decode_line(std::string_view line);

// The index in `chars` (the characters of a line of `line_size` bytes) of
// the character that holds byte column `column`, or chars.size() when the
// column is at or past the end of the line.
std::size_t char_index_at(const std::vector<LineChar>& chars, std::size_t line_size, std::size_t column);

}  // namespace lirn
