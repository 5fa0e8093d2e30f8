// Feeds arbitrary bytes to the syntax diagnostics of Lirn files and to the
// grammar parse with its conversion to the syntax tree, checking that they
// neither crash nor break their own promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto diagnostics = lirn::parse_diagnostics(text);
  for (const auto& d : diagnostics) {
    if (d.source != "lirn" || d.range.end < d.range.start) std::abort();
  }

  const auto parsed = lirn::grammar::parse_grammar(text);
  for (const auto& e : parsed.errors) {
    if (e.start_byte > e.end_byte || e.end_byte > size) std::abort();
  }
  if (parsed.program) {
    const lirn::Program ast = parsed.program->to_ast();
    if (ast.rules.size() > parsed.program->items.size()) std::abort();
  }
  return 0;
}
