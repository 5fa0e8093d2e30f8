// The line rule shared by every feature that works on lines of a document.
// Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lirn {

// Splits at "\n"; a "\r" just before the "\n" is not part of the line; a final
// "\n" does not start an extra empty line; the empty text has no lines. The
// views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);
// How many lines split_lines gives, without making them.
std::size_t count_lines(std::string_view text);

}  // namespace lirn
