// `lirn fmt` on a large file. The formatter works on the generated grammar's
// tree, which costs about 40 times the text in memory, so a large file is
// formatted a piece at a time: it is cut before top-level items (rules,
// tests, `mod` blocks, asserts) where nothing ties the two sides together,
// each piece is formatted alone and the results are joined. The result is
// the one formatting the whole file gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace lirn::cli {

// Pieces are cut once they reach this many bytes: the peak then stays near
// the text, the formatted text and one piece's tree.
inline constexpr std::size_t kFormatPieceBytes = 256 * 1024;

// format_source over pieces of about `piece_bytes` (a smaller text is one piece).
tl::expected<std::string, std::string> format_in_pieces(std::string_view text,
                                                        std::size_t piece_bytes = kFormatPieceBytes);

}  // namespace lirn::cli
