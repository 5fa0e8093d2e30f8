// Rule evaluation throughput: one request decided against policies of 100,
// 1 000 and 10 000 rules mixing operators and quantifiers over arrays of 10
// to 100 elements, and the cost of one simple comparison rule.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lirn/semantics/compiler.hpp"
#include "lirn/semantics/rule.hpp"

namespace {

using lirn::Json;

// Rules shaped like real policies; none applies to the request below, so a
// decision evaluates every rule (the slowest case for deny-overrides).
std::string mixed_rule(int i) {
  const std::string n = std::to_string(i);
  // Eight shapes cycle by i % 8, and n is pasted into each literal so no two rules are alike; for
  // example, i = 9 gives case 1, "allow r9 if resource.size > 10009;", which the request's size of
  // 5 never passes.
  switch (i % 8) {
    case 0: return "allow r" + n + " if principal.role == \"role" + n + "\";";
    case 1: return "allow r" + n + " if resource.size > 1000" + n + ";";
    case 2: return "allow r" + n + " if principal.dept in [\"a" + n + "\", \"b\", \"c\"];";
    case 3: return "allow r" + n + " if exists t in resource.tags: t == \"missing" + n + "\";";
    case 4:
      // Every request has at least 10 owners, so "u3" is always among them and the forall fails.
      return "deny r" + n + " if forall o in resource.owners: o.level >= 0 and o.id != \"u3\";";
    // The request's name is "report.txt", so no ".pdf" glob matches.
    case 5: return "allow r" + n + " if resource.name like \"*" + n + ".pdf\";";
    case 6: return "deny r" + n + " if principal.id in resource.blocked;";
    default:
      return "allow r" + n + " if not (context.ip != \"10.0.0." + n +
             "\") and resource == {kind: \"doc\", owner: _};";
  }
}

lirn::Policy build_policy(int rules) {
  std::string source;
  for (int i = 0; i < rules; ++i) source += mixed_rule(i) + "\n";
  auto policy = lirn::compile(source);
  // Aborting keeps the benchmark from timing decisions against a policy that does not exist.
  if (!policy) {
    std::fprintf(stderr, "bench policy does not compile: %s\n", policy.error().message.c_str());
    std::abort();
  }
  return std::move(*policy);
}

Json build_request(int seed) {
  // The three seeds used below give 10, 55 and 100 elements.
  const int elements = 10 + seed % 91;  // 10..100
  Json tags = Json::array();
  Json owners = Json::array();
  Json blocked = Json::array();
  for (int i = 0; i < elements; ++i) {
    tags.push_back("tag" + std::to_string(i));
    owners.push_back({{"id", "u" + std::to_string(i)}, {"level", i}});
    blocked.push_back("b" + std::to_string(i));
  }
  return Json{
      {"principal", {{"id", "alice"}, {"role", "viewer"}, {"dept", "eng"}}},
      {"resource",
       {{"size", 5.0}, {"tags", tags}, {"owners", owners}, {"blocked", blocked},
        {"name", "report.txt"}, {"kind", "doc"}}},
      {"context", {{"ip", "192.168.0.1"}}},
  };
}

void BM_DecideMixedPolicy(benchmark::State& state) {
  const lirn::Policy policy = build_policy(static_cast<int>(state.range(0)));
  const Json requests[] = {build_request(0), build_request(45), build_request(90)};
  std::size_t next = 0;
  for (auto _ : state) {
    // Cycling through three requests of different array sizes keeps one size from dominating the
    // timing.
    benchmark::DoNotOptimize(lirn::decide(policy, requests[next]));
    next = (next + 1) % 3;
  }
  // Counting rules rather than decisions makes the reported rate a cost per rule, comparable
  // across the three policy sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetLabel("items = rules evaluated");
}
BENCHMARK(BM_DecideMixedPolicy)->Arg(100)->Arg(1000)->Arg(10000);

void BM_SimpleRule(benchmark::State& state) {
  auto policy = lirn::compile("allow r if principal.role == \"admin\";");
  const Json request = build_request(0);
  // Evaluating the condition directly skips the decision step, so only one comparison is timed;
  // the request's role is "viewer", so it is false.
  const lirn::ConditionExpr& condition = *policy->rules.at(0).condition;
  for (auto _ : state) benchmark::DoNotOptimize(lirn::evaluate(condition, request));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimpleRule);

}  // namespace
