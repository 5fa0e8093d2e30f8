// `like` globs on adversarial shapes: a long segment that matches almost
// everywhere in a long run of the same byte, as the glob's suffix and as a
// middle segment. A matcher that retries the segment at every shift is
// quadratic here; the reported complexity should come out as O(N).
#include <benchmark/benchmark.h>

#include <string>

#include "lirn/semantics/operators.hpp"

namespace {

// N bytes of text; the segment is half as long and never matches (it ends
// in the one byte the text lacks).
void run(benchmark::State& state, const char* before, const char* after) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string text(n, 'a');
  const std::string glob = before + std::string(n / 2, 'a') + "b" + after;
  for (auto _ : state) benchmark::DoNotOptimize(lirn::glob_match(text, glob));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_LikeAlmostMatchingSuffix(benchmark::State& state) { run(state, "*", ""); }
void BM_LikeAlmostMatchingMiddle(benchmark::State& state) { run(state, "a*", "*"); }

BENCHMARK(BM_LikeAlmostMatchingSuffix)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_LikeAlmostMatchingMiddle)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();

}  // namespace
