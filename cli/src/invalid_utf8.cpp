/*
 * Scans text with the library's UTF-8 decoder and records the first malformed position and how
 * many malformed units follow. That finding then becomes either an editor diagnostic or a plain
 * line-and-column message, both worded by describe.
 */
#include "invalid_utf8.hpp"

#include "lirn/text/positions.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn::cli {
namespace {

std::string describe(std::string_view text, const InvalidUtf8& found) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(text[found.offset]);
  std::string out = "Invalid UTF-8: byte 0x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
  // The total is added only when more than one malformed byte was found.
  if (found.bytes > 1) out += " (" + std::to_string(found.bytes) + " malformed bytes in all)";
  out += "; save the file as UTF-8";
  return out;
}

}  // namespace

std::optional<InvalidUtf8> find_invalid_utf8(std::string_view text) {
  std::optional<InvalidUtf8> found;
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8(text, offset);
    if (is_malformed(decoded)) {
      // Only the first malformed offset is kept, while the count keeps growing over the whole
      // text.
      if (!found) found = InvalidUtf8{offset, 0};
      ++found->bytes;
    }
    // Advancing by the decoded width resumes the scan after the malformed unit.
    offset += decoded.width;
  }
  return found;
}

Diagnostic invalid_utf8_diagnostic(DocumentKind kind, std::string_view text, const InvalidUtf8& found) {
  const Position start = byte_offset_to_position(text, found.offset);
  Diagnostic diagnostic;
  // The range covers one character at the bad byte.
  diagnostic.range = {start, {start.line, start.character + 1}};
  diagnostic.severity = DiagnosticSeverity::Error;
  diagnostic.source = kind == DocumentKind::Lirn ? "lirn" : "cedar";
  diagnostic.message = describe(text, found);
  return diagnostic;
}

std::string invalid_utf8_message(std::string_view text, const InvalidUtf8& found) {
  const Position start = byte_offset_to_position(text, found.offset);
  // Adding 1ULL widens before the increment, so the 1-based numbers cannot wrap in a narrower
  // type.
  return "line " + std::to_string(start.line + 1ULL) + ", column " + std::to_string(start.character + 1ULL) +
         ": " + describe(text, found);
}

}  // namespace lirn::cli
