// Feeds arbitrary bytes to the Cedar policy editor functions that the
// hand-written parser's fuzzers do not reach: the grammar diagnostics, the
// colouring scan and the outline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/cedar_symbols.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lirn::cedar_ts_parse_diagnostics(text);
  (void)lirn::cedar_parse_diagnostics(text);
  for (const auto& symbol : lirn::cedar_document_symbols(text)) {
    if (symbol.selection_range.end > symbol.range.end) std::abort();
  }
  std::size_t covered = 0;
  for (const auto& token : lirn::cedar_semantic_tokens(text)) covered += token.length;
  if (covered > size) std::abort();  // tokens never overlap
  return 0;
}
