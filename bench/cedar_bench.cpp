// Throughput of the Cedar front end and the conversion to Lirn text on about
// 1 MB of real policies.
#include <benchmark/benchmark.h>

#include "cedar_corpus.hpp"
#include "lirn/cedar/import.hpp"
#include "lirn/cedar/lexer.hpp"
#include "lirn/cedar/parser.hpp"

namespace {

// Read from the fixtures on the first call only, then shared by the three benchmarks below, so no
// run times the file reads.
const std::string& corpus() {
  static const std::string text = lirn::bench::cedar_bench_text();
  return text;
}

template <typename Run>
void run_over_corpus(benchmark::State& state, Run run) {
  const std::string& text = corpus();
  // An empty corpus means a fixture file could not be opened, so the benchmark is skipped instead
  // of timing nothing.
  if (text.empty()) {
    state.SkipWithError("Cedar fixtures not found; set LIRN_SOURCE_DIR");
    return;
  }
  for (auto _ : state) {
    // Run reports whether its step succeeded, and the first failure ends the whole benchmark with
    // an error, so no timing is reported for rejected input.
    if (!run(text)) {
      state.SkipWithError("the benchmark input did not go through");
      return;
    }
  }
  // Each iteration counts as the whole corpus, so the reported rate is bytes of Cedar text per
  // second.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CedarTokenize(benchmark::State& state) {
  run_over_corpus(state, [](const std::string& text) {
    auto tokens = lirn::cedar::tokenize(text);
    benchmark::DoNotOptimize(tokens);
    // DoNotOptimize keeps the result alive, and its conversion to bool is the success flag
    // run_over_corpus checks.
    return bool(tokens);
  });
}
BENCHMARK(BM_CedarTokenize)->Unit(benchmark::kMillisecond);

void BM_CedarParse(benchmark::State& state) {
  run_over_corpus(state, [](const std::string& text) {
    auto set = lirn::cedar::parse(text);
    benchmark::DoNotOptimize(set);
    return bool(set);
  });
}
BENCHMARK(BM_CedarParse)->Unit(benchmark::kMillisecond);

void BM_CedarToLirnSource(benchmark::State& state) {
  run_over_corpus(state, [](const std::string& text) {
    auto source = lirn::cedar::from_cedar_to_source(text);
    benchmark::DoNotOptimize(source);
    return bool(source);
  });
}
BENCHMARK(BM_CedarToLirnSource)->Unit(benchmark::kMillisecond);

}  // namespace
