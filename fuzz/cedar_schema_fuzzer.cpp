// Feeds arbitrary bytes to the Cedar schema editor functions: diagnostics and
// outline must return for every input, without crashing or reading out of
// bounds, and an outline exists only for a schema without errors.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto diagnostics = lirn::cedarschema_parse_diagnostics(text);
  const auto symbols = lirn::cedarschema_document_symbols(text);
  if (!diagnostics.empty() && !symbols.empty()) std::abort();
  for (const auto& symbol : symbols) {
    if (symbol.selection_range.end > symbol.range.end) std::abort();
  }
  return 0;
}
