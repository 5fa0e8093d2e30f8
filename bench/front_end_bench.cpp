// Throughput of the hand-written front end on generated files of 1 MB and
// 10 MB: the lexer alone (streaming, and building the token list), and the
// full parse with tests. BM_ParsePeakMemory reports the most heap a parse
// holds at once, also as a multiple of the input size, counted by the
// replacement operator new of heap_counter.cpp. Select them all with
// --benchmark_filter='BM_(Lexer|ParseWithTests|ParsePeakMemory)'.
#include <cstddef>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "lirn/syntax/lexer.hpp"
#include "lirn/syntax/parser.hpp"
#include "heap_counter.hpp"
#include "lirn/testing/lirn_generator.hpp"

namespace {

constexpr std::size_t kMegabyte = 1024 * 1024;

const std::string& generated_source(std::size_t megabytes) {
  static const std::string kOne = lirn::bench::generate_lirn(1 * kMegabyte);
  static const std::string kTen = lirn::bench::generate_lirn(10 * kMegabyte);
  return megabytes == 1 ? kOne : kTen;
}

// The lexer as the parser and the semantic tokens drive it: one token at a
// time, nothing kept.
void BM_Lexer(benchmark::State& state) {
  const std::string& source = generated_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    lirn::Lexer lexer(source);
    std::size_t count = 0;
    for (;;) {
      auto next = lexer.next_spanned();
      if (!next) {
        state.SkipWithError(next.error().message.c_str());
        return;
      }
      if (next->token.is(lirn::TokenKind::Eof)) break;
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

// The whole token list at once, as tokenize_spanned builds it.
void BM_LexerTokenList(benchmark::State& state) {
  const std::string& source = generated_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto tokens = lirn::tokenize_spanned(source);
    if (!tokens) {
      state.SkipWithError(tokens.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(tokens->size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ParseWithTests(benchmark::State& state) {
  const std::string& source = generated_source(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto program = lirn::Parser::parse_with_tests(source);
    if (!program) {
      state.SkipWithError(program.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(program->rules.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

void BM_ParsePeakMemory(benchmark::State& state) {
  const std::string& source = generated_source(static_cast<std::size_t>(state.range(0)));
  std::int64_t peak = 0;
  for (auto _ : state) {
    lirn::bench::HeapPeak heap;
    {
      auto program = lirn::Parser::parse_with_tests(source);
      benchmark::DoNotOptimize(program.has_value());
    }
    peak = heap.peak();
  }
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / kMegabyte;
  state.counters["peak_per_input_byte"] = static_cast<double>(peak) / static_cast<double>(source.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.size()));
}

}  // namespace

BENCHMARK(BM_Lexer)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LexerTokenList)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWithTests)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePeakMemory)->ArgName("MB")->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);
