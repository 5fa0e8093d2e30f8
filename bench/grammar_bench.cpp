// Cost of the grammar front end on generated files of 1 MB and 10 MB: the
// bare tree-sitter parse, the parse with typed extraction (parse_grammar),
// and the whole syntax-diagnostics pass. The extraction should add at most
// half of the bare parse's time.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>
#include <tree_sitter/api.h>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/testing/lirn_generator.hpp"

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

// Both texts are built on the first call, whatever the argument, because both statics are declared
// before the return. Any argument other than 1 yields the 10 MB text.
const std::string& grammar_source(std::size_t megabytes) {
  static const std::string kOne = lirn::bench::generate_lirn(1 * kMegabyte);
  static const std::string kTen = lirn::bench::generate_lirn(10 * kMegabyte);
  return megabytes == 1 ? kOne : kTen;
}

void BM_TreeSitterParse(benchmark::State& state) {
  const std::string& source = grammar_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // A fresh parser each iteration means its setup is timed with the parse. Passing no old tree
    // to ts_parser_parse_string makes every parse start from scratch.
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, tree_sitter_lirn());
    // The tree-sitter API takes a 32-bit length, and 10 MB fits well within it.
    TSTree* tree = ts_parser_parse_string(parser, nullptr, source.data(), static_cast<std::uint32_t>(source.size()));
    // Reading the root's child count keeps the parse from being optimized away.
    benchmark::DoNotOptimize(ts_node_child_count(ts_tree_root_node(tree)));
    // Tree and parser are freed inside the loop so memory does not pile up across iterations.
    ts_tree_delete(tree);
    ts_parser_delete(parser);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ParseGrammar(benchmark::State& state) {
  const std::string& source = grammar_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto parsed = lirn::grammar::parse_grammar(source);
    // A file with errors would send the run through error recovery, so it stops with an error
    // instead of timing that.
    if (!parsed.program || !parsed.errors.empty()) {
      state.SkipWithError("the generated file does not parse cleanly");
      return;
    }
    benchmark::DoNotOptimize(parsed.program->items.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ParseDiagnostics(benchmark::State& state) {
  const std::string& source = grammar_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto diagnostics = lirn::parse_diagnostics(source);
    benchmark::DoNotOptimize(diagnostics.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

}  // namespace

// Each benchmark runs once on 1 MB and once on 10 MB; the ratio of the two times shows whether the
// cost grows linearly.
BENCHMARK(BM_TreeSitterParse)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseGrammar)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDiagnostics)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
