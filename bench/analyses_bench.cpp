// Cost of the editor analyses on a generated 1 MB file: the schema-aware
// diagnostics (with the lint), the outline, go to definition, the quick
// fixes and the formatter. Each should stay linear in the text; the goal is
// well under 100 ms per megabyte for every one of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "lirn/ide/format.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/definition.hpp"
#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/ide/symbols.hpp"
#include "lirn/ide/code_actions.hpp"
#include "lirn/testing/lirn_generator.hpp"

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

const std::string& source() {
  static const std::string kText = lirn::bench::generate_lirn(kMegabyte);
  return kText;
}

// The same file without its `use schema;` line: a file that uses a schema
// is returned as it stands by the formatter, so only this one measures the
// layout work.
const std::string& source_without_schema_line() {
  static const std::string kText = [] {
    std::string text = lirn::bench::generate_lirn(kMegabyte);
    const std::size_t at = text.find("use schema;\n");
    if (at != std::string::npos) text.erase(at, 12);
    return text;
  }();
  return kText;
}

void set_bytes(benchmark::State& state, const std::string& text) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_SemanticDiagnostics(benchmark::State& state) {
  const std::string& text = source();
  const auto parsed = lirn::grammar::parse_grammar(text);
  if (!parsed.program || !parsed.errors.empty()) {
    state.SkipWithError("the generated file does not parse cleanly");
    return;
  }
  for (auto _ : state) {
    auto diagnostics = lirn::semantic_diagnostics(text, parsed.program->items);
    benchmark::DoNotOptimize(diagnostics.size());
  }
  set_bytes(state, text);
}

void BM_DocumentSymbols(benchmark::State& state) {
  const std::string& text = source();
  for (auto _ : state) {
    auto symbols = lirn::document_symbols(text);
    benchmark::DoNotOptimize(symbols.size());
  }
  set_bytes(state, text);
}

// The cursor on the rule named in the last expectation, so every rule
// before it is passed over.
void BM_FindDefinition(benchmark::State& state) {
  const std::string& text = source();
  const std::size_t at = text.rfind("deny rule") + 5;
  const std::size_t line_start = text.rfind('\n', at) + 1;
  const auto line = static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  const auto character = static_cast<std::uint32_t>(at - line_start);
  for (auto _ : state) {
    auto location = lirn::find_definition(text, line, character + 2);
    if (!location) {
      state.SkipWithError("no definition found");
      return;
    }
    benchmark::DoNotOptimize(location->line);
  }
  set_bytes(state, text);
}

void BM_CodeActions(benchmark::State& state) {
  const std::string& text = source();
  for (auto _ : state) {
    auto actions = lirn::code_actions(text);
    benchmark::DoNotOptimize(actions.size());
  }
  set_bytes(state, text);
}

void BM_FormatSource(benchmark::State& state) {
  const std::string& text = source_without_schema_line();
  for (auto _ : state) {
    auto formatted = lirn::format_source(text);
    if (!formatted) {
      state.SkipWithError("the generated file was refused");
      return;
    }
    benchmark::DoNotOptimize(formatted->size());
  }
  set_bytes(state, text);
}

}  // namespace

BENCHMARK(BM_SemanticDiagnostics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindDefinition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodeActions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatSource)->Unit(benchmark::kMillisecond);
