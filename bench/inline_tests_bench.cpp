// The inline test stage on a policy file of 1 000 rules and 200 tests:
// parse, compile, decide every test and compute every rule's coverage.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "lirn/ide/inline_tests.hpp"

namespace {

// Rules mix equality, ordering, membership, globs, quantifiers and `is`
// checks; tests vary the request so that coverage has both outcomes.
std::string policy_with_tests(std::size_t rules, std::size_t tests) {
  std::string out = "mod app {\n  actor User { id String, age Long }\n  resource Doc { owner String, tags Set<String> }\n}\n\n";
  for (std::size_t i = 0; i < rules; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: out += "allow r" + n + " if principal.role == \"role" + std::to_string(i % 17) + "\";\n"; break;
      case 1: out += "allow r" + n + " if principal.age >= " + std::to_string(i % 90) + " and action == \"read\";\n"; break;
      case 2: out += "allow r" + n + " if \"t" + std::to_string(i % 13) + "\" in resource.tags or resource.owner == principal.id;\n"; break;
      case 3: out += "deny r" + n + " if resource.path like \"/secret/" + std::to_string(i % 11) + "*\";\n"; break;
      case 4: out += "allow r" + n + " if forall t in resource.tags: t != \"blocked" + std::to_string(i % 7) + "\";\n"; break;
      default: out += "allow r" + n + " if resource is Doc and not principal.banned == true;\n"; break;
    }
  }
  out += "\n";
  for (std::size_t t = 0; t < tests; ++t) {
    const std::string n = std::to_string(t);
    out += "test \"case " + n + "\" {\n";
    out += "    principal { id: \"u" + std::to_string(t % 23) + "\", role: \"role" + std::to_string(t % 19) +
           "\", age: " + std::to_string(t % 100) + ", banned: " + (t % 9 == 0 ? "true" : "false") + " }\n";
    out += std::string("    action \"") + (t % 2 == 0 ? "read" : "write") + "\"\n";
    out += "    resource { owner: \"u" + std::to_string(t % 29) + "\", path: \"/secret/" + std::to_string(t % 15) +
           "/x\", tags: [\"t" + std::to_string(t % 13) + "\", \"blocked" + std::to_string(t % 10) + "\"] }\n";
    out += std::string("    expect ") + (t % 3 == 0 ? "deny" : "allow") + "\n}\n";
  }
  return out;
}

void BM_RunInlineTests(benchmark::State& state) {
  const std::string source = policy_with_tests(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    auto run = lirn::run_inline_tests(source);
    if (!run) {
      state.SkipWithError("the generated file did not compile");
      return;
    }
    benchmark::DoNotOptimize(run->coverage.size());
  }
}

void BM_TestStage(benchmark::State& state) {
  const std::string source = policy_with_tests(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    auto stage = lirn::run_test_stage("file:///bench.lirn", source, {});
    benchmark::DoNotOptimize(stage.republish);
  }
}

}  // namespace

BENCHMARK(BM_RunInlineTests)->Args({1000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestStage)->Args({1000, 200})->Unit(benchmark::kMillisecond);
