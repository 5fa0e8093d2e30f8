/*
 * Builds code lenses that put inline test results and rule coverage at the places of test and rule
 * items in a parsed program. code_lenses pairs a current run's results with places by index
 * through place_of and drops any result whose place it cannot find. earlier_code_lenses pairs a
 * run made on an earlier text with places by name through match_by_name and marks those titles as
 * coming from before the last edit. Both functions sort their lenses by start byte before
 * returning them. tests_without_run reports a program that holds tests but has no run.
 */
#include "lirn/ide/code_lens.hpp"

#include <algorithm>
#include <map>
#include <string_view>

#include "lirn/ide/rule_places.hpp"

namespace lirn {
namespace {

// Item number `index` of `places`, named `name`, as a lens; nothing when the
// records do not hold it (a lens at the top of the file would mislead).
void add_lens(std::vector<CodeLensItem>& out, const std::vector<PlacedItem>& places, std::size_t index,
              const std::string& name, std::string title) {
  const PlacedItem* place = place_of(places, index, name);
  if (place == nullptr) return;
  // The lens covers the item's whole byte span.
  out.push_back(CodeLensItem{place->span.start_byte, place->span.end_byte, std::move(title)});
}

void sort_by_place(std::vector<CodeLensItem>& lenses) {
  // The sort is stable, so lenses that start at the same byte keep the order they were added in.
  // In code_lenses this puts tests before coverage.
  std::stable_sort(lenses.begin(), lenses.end(),
                   [](const CodeLensItem& a, const CodeLensItem& b) { return a.start < b.start; });
}

// Said after a result that was computed on an earlier text.
constexpr std::string_view kEarlier = " (before the last edit)";

// For each place, the entry of `known` (names in order) it matches: the
// n-th place of a name takes the n-th entry of that name.
template <typename Entry>
std::vector<const Entry*> match_by_name(const std::vector<PlacedItem>& places, const std::vector<Entry>& known) {
  // The keys are views into the names of known's entries, so they stay valid only while known is
  // alive.
  std::map<std::string_view, std::vector<const Entry*>> by_name;
  for (const auto& entry : known) by_name[entry.name].push_back(&entry);
  std::map<std::string_view, std::size_t> taken;
  std::vector<const Entry*> out;
  out.reserve(places.size());
  for (const auto& place : places) {
    const auto found = by_name.find(place.name);
    // The count goes up for every place, including places with no match. For places a, b, a and
    // known entries a(x), a(y), the first a gets x, b gets null and the second a gets y. A third a
    // would get null.
    std::size_t& nth = taken[place.name];
    out.push_back(found != by_name.end() && nth < found->second.size() ? found->second[nth] : nullptr);
    ++nth;
  }
  return out;
}

}  // namespace

std::string test_lens_title(const TestResult& result) {
  // A failed test's title carries the message from its result.
  return result.passed ? "\u2713 passed" : "\u2717 failed: " + result.message;
}

std::vector<CodeLensItem> code_lenses(const grammar::GrammarParse& parse, const InlineTestRun& run) {
  std::vector<CodeLensItem> out;
  if (!parse.program) return out;
  const auto tests = test_places(*parse.program);
  const auto rules = rule_places(*parse.program);
  // This is only an upper bound, because add_lens skips results it cannot place.
  out.reserve(run.tests.size() + run.coverage.size());
  for (std::size_t i = 0; i < run.tests.size(); ++i) {
    add_lens(out, tests, i, run.tests[i].name, test_lens_title(run.tests[i]));
  }
  for (std::size_t i = 0; i < run.coverage.size(); ++i) {
    add_lens(out, rules, i, run.coverage[i].name, coverage_summary(run.coverage[i]));
  }
  sort_by_place(out);
  return out;
}

bool tests_without_run(const grammar::Program& program, const std::optional<InlineTestRun>& run) {
  // When a run exists the answer is false. Otherwise it is true only if some top-level item is a
  // test.
  if (run) return false;
  return std::any_of(program.items.begin(), program.items.end(), [](const grammar::TopLevelItem& item) {
    return std::holds_alternative<grammar::TopLevelItem::Test>(item.node);
  });
}

std::vector<CodeLensItem> earlier_code_lenses(const grammar::Program& program, const InlineTestRun& last) {
  std::vector<CodeLensItem> out;
  const auto place = [&](const PlacedItem& at, std::string title) {
    out.push_back(CodeLensItem{at.span.start_byte, at.span.end_byte, std::move(title)});
  };
  const auto tests = test_places(program);
  const auto test_results = match_by_name(tests, last.tests);
  for (std::size_t i = 0; i < tests.size(); ++i) {
    // A test without a matching earlier result still gets a lens saying it was not run, while a
    // rule without coverage gets no lens at all.
    place(tests[i], test_results[i] ? test_lens_title(*test_results[i]) + std::string(kEarlier)
                                    : std::string("not run: the file has errors"));
  }
  const auto rules = rule_places(program);
  const auto coverage = match_by_name(rules, last.coverage);
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (coverage[i]) place(rules[i], coverage_summary(*coverage[i]) + std::string(kEarlier));
  }
  sort_by_place(out);
  return out;
}

}  // namespace lirn
