// `lirn check` on a very large file. The full analyses cost about 50 times
// the file's size in memory (the generated grammars' trees, the records built
// from them, the compiled policy, a diagnostic per rule) and inline tests
// cost rules × tests in time, so above a fixed size the file is read with
// the hand-written parsers only, which stay near 10 times its size, and one
// Information line says what was skipped.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/types.hpp"

namespace lirn::cli {

// Up to this many bytes a file gets the full analysis: at this size its peak
// stays within 20 times the file plus 30 MB even for the densest shapes
// measured (short rules, about 80 bytes of memory per byte of text).
inline constexpr std::size_t kFullCheckLimit = 256 * 1024;

// The syntax errors the hand-written parsers find (for a Lirn file the first
// one; for a Cedar policy the parser's first error or the conversion's
// warning; a Cedar schema has only its grammar), then the notice.
std::vector<Diagnostic> syntax_only_diagnostics(DocumentKind kind, std::string_view text);

}  // namespace lirn::cli
