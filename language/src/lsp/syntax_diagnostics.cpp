#include "lirn/lsp/syntax_diagnostics.hpp"

namespace lirn {

// Placeholder until the grammar-backed checks land: a file reports nothing.
std::vector<Diagnostic> parse_diagnostics(std::string_view /*text*/) { return {}; }

}  // namespace lirn
