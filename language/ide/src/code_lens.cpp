#include "lirn/ide/code_lens.hpp"

#include <algorithm>

#include "lirn/ide/rule_places.hpp"

namespace lirn {
namespace {

// Item number `index` of `places`, named `name`, as a lens; nothing when the
// records do not hold it (a lens at the top of the file would mislead).
void add_lens(std::vector<CodeLensItem>& out, const std::vector<PlacedItem>& places, std::size_t index,
              const std::string& name, std::string title) {
  const PlacedItem* place = place_of(places, index, name);
  if (place == nullptr) return;
  out.push_back(CodeLensItem{place->span.start_byte, place->span.end_byte, std::move(title)});
}

}  // namespace

std::string test_lens_title(const TestResult& result) {
  return result.passed ? "\u2713 passed" : "\u2717 failed: " + result.message;
}

std::vector<CodeLensItem> code_lenses(const grammar::GrammarParse& parse, const InlineTestRun& run) {
  std::vector<CodeLensItem> out;
  if (!parse.program) return out;
  const auto tests = test_places(*parse.program);
  const auto rules = rule_places(*parse.program);
  out.reserve(run.tests.size() + run.coverage.size());
  for (std::size_t i = 0; i < run.tests.size(); ++i) {
    add_lens(out, tests, i, run.tests[i].name, test_lens_title(run.tests[i]));
  }
  for (std::size_t i = 0; i < run.coverage.size(); ++i) {
    add_lens(out, rules, i, run.coverage[i].name, coverage_summary(run.coverage[i]));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const CodeLensItem& a, const CodeLensItem& b) { return a.start < b.start; });
  return out;
}

}  // namespace lirn
