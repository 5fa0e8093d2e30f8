#include "client_positions.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace lirn::server {
namespace {

constexpr std::uint32_t kEndOfLine = UINT32_MAX;

std::uint32_t saturate(std::size_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value); }

}  // namespace

std::string_view encoding_name(PositionEncoding encoding) {
  switch (encoding) {
    case PositionEncoding::Utf8: return "utf-8";
    case PositionEncoding::Utf16: return "utf-16";
    case PositionEncoding::Utf32: return "utf-32";
  }
  return "utf-16";
}

PositionEncoding negotiate_encoding(const std::vector<std::string>& offered) {
  for (const auto& name : offered) {
    for (const auto encoding : {PositionEncoding::Utf8, PositionEncoding::Utf16, PositionEncoding::Utf32}) {
      if (name == encoding_name(encoding)) return encoding;
    }
  }
  return PositionEncoding::Utf16;
}

namespace {

// ASCII has one unit per byte in every encoding, and without "\r" both line
// rules break at the same places.
// Eight bytes at a time, with memchr for the "\r": built for every revision
// of texts of a megabyte.
bool ascii_without_cr(std::string_view text) {
  if (text.empty()) return true;
  if (std::memchr(text.data(), '\r', text.size()) != nullptr) return false;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + sizeof(std::uint64_t) <= text.size(); i += sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & kHighBits) != 0) return false;
  }
  for (; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  }
  return true;
}

}  // namespace

// When both sides count alike, the editor's lines are the library's: one
// index serves both.
ClientPositions::ClientPositions(std::string_view text, PositionEncoding encoding)
    : encoding_(encoding), same_counts_(ascii_without_cr(text)), library_(text, LineBreaks::Newline),
      client_(same_counts_ ? std::string_view() : text, LineBreaks::Any) {}

const LineIndex& ClientPositions::client() const { return same_counts_ ? library_ : client_; }

std::size_t ClientPositions::library_offset(Position library) const {
  return library_.offset(library, PositionEncoding::Utf8);
}

Position ClientPositions::offset_to_client(std::size_t offset) const { return client().position(offset, encoding_); }

// Features may place a range's end past its line or past the last line
// (the whole-document edit, an underline of a fixed width); such an end
// stays past it by as much, which editors read as the end.
Position ClientPositions::to_client(Position library) const {
  if (same_counts_) return library;  // the large generated and ASCII files of most editing sessions
  const std::size_t last_line = library_.line_count() - 1;
  if (library.line > last_line) {
    return {saturate(client().line_count() - 1 + (library.line - last_line)), library.character};
  }
  const std::size_t line_start = library_.offset({library.line, 0}, PositionEncoding::Utf8);
  const std::size_t line_length = library_.offset({library.line, kEndOfLine}, PositionEncoding::Utf8) - line_start;
  Position out = offset_to_client(library_offset(library));
  if (library.character > line_length) out.character = saturate(out.character + (library.character - line_length));
  return out;
}

Range ClientPositions::to_client(Range library) const { return {to_client(library.start), to_client(library.end)}; }

std::size_t ClientPositions::client_offset(Position client) const { return this->client().offset(client, encoding_); }

Position ClientPositions::from_client(Position client) const {
  return library_.position(client_offset(client), PositionEncoding::Utf8);
}

}  // namespace lirn::server
