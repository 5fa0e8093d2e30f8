// Conversions between byte offsets in a UTF-8 text and editor positions.
// Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <string_view>

#include "lirn/text/position.hpp"

namespace lirn {

// (line, character) of a byte offset: lines split at "\n", `character`
// counts Unicode scalar values since the last "\n" ("\r" counts as one).
// Every character whose first byte lies before `offset` is counted, so an
// offset inside a multi-byte character counts that character; an offset
// past the end gives the position after the last character.
Position byte_offset_to_position(std::string_view text, std::size_t offset);

}  // namespace lirn
