// Files must be UTF-8. The analyses read a malformed byte as U+FFFD, so a
// file with one would be checked, formatted or converted as a text it does
// not hold; the tool reports the byte instead and writes nothing from such a
// file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/types.hpp"

namespace lirn::cli {

struct InvalidUtf8 {
  std::size_t offset = 0;  // of the first malformed byte
  std::size_t bytes = 0;   // malformed bytes in the whole text
};

// The first byte that starts no well-formed UTF-8 sequence (overlong forms,
// surrogates and truncated sequences included), or none.
std::optional<InvalidUtf8> find_invalid_utf8(std::string_view text);

// An error at the first malformed byte, naming it and how many there are.
Diagnostic invalid_utf8_diagnostic(DocumentKind kind, std::string_view text, const InvalidUtf8& found);

// "line L, column C: invalid UTF-8 …", for refusals outside diagnostics.
std::string invalid_utf8_message(std::string_view text, const InvalidUtf8& found);

}  // namespace lirn::cli
