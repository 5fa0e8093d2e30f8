// The incremental inline test run: what each rule decided for each test
// request is kept from one revision of a document to the next, so that only
// rules and tests whose text changed are compiled and evaluated again. The
// results are exactly those of a full run. A TestStageCache is an immutable
// value (its parts are shared, never changed): the caller keeps one per
// document and may read and copy it from any thread without locks.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "lirn/ide/inline_tests.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/parse_error.hpp"
#include "lirn/semantics/content_key.hpp"

#include <tl/expected.hpp>

namespace lirn {

namespace test_stage {
struct State;
}  // namespace test_stage

class TestStageCache {
 public:
  // Knows nothing yet: the next run is a full one.
  TestStageCache() = default;

  // How many distinct compiled conditions and test requests it holds.
  std::size_t rule_count() const;
  std::size_t test_count() const;

  // Which run made it: equal for copies of one cache, different for the
  // caches of any two runs (an empty one for the empty cache).
  std::weak_ptr<const void> identity() const { return state_; }
  bool same_run(const TestStageCache& other) const { return state_ == other.state_; }

 private:
  friend struct TestStageRunner;
  explicit TestStageCache(std::shared_ptr<const test_stage::State> state) : state_(std::move(state)) {}
  std::shared_ptr<const test_stage::State> state_;
};

// What the inline tests give for the text, and the cache for the next
// revision.
struct InlineTestAnalysis {
  std::optional<InlineTestRun> run;
  // One warning per rule the tests do not cover both ways, on its name (its
  // effect keyword when it has none): every rule when the text has no tests;
  // absent when the text does not compile.
  std::optional<std::vector<Diagnostic>> coverage_warnings;
  TestStageCache cache;
  // Without a run but with rules that compile (no test, or tests that do
  // not read): every rule, uncovered, in rule order, for the code lenses.
  // Empty otherwise (a run holds its own coverage).
  std::vector<RuleCoverage> uncovered;
};

// Parses the text itself (once when it reads with its tests).
InlineTestAnalysis analyse_inline_tests(std::string_view text, const TestStageCache& previous);

// With the grammar's records of `text` already at hand.
InlineTestAnalysis analyse_inline_tests(const grammar::GrammarParse& parse, std::string_view text,
                                        const TestStageCache& previous);

// The condition keys of rules whose conditions were left out of the program,
// one per rule (absent for a rule that has its condition); `previous` holds
// what each compiled to (see ProgramPieces::forget_conditions).
using KnownConditionKeys = std::vector<std::optional<ContentKey>>;

// With the text already read by both readers: `parse` places rules and
// tests, `program` (read with its tests) is what runs.
InlineTestAnalysis analyse_inline_tests(const grammar::GrammarParse& parse, const Program& program,
                                        const TestStageCache& previous, const KnownConditionKeys* known = nullptr);

// For a text whose tests do not read: `rules_only` is its reading with the
// test blocks skipped, which still leaves the rules to warn about.
InlineTestAnalysis analyse_untested_rules(const grammar::GrammarParse& parse,
                                          const tl::expected<Program, ParseError>& rules_only,
                                          const TestStageCache& previous, const KnownConditionKeys* known = nullptr);

// What the test stage sends for an analysis (see run_test_stage).
TestStageOutput test_stage_output(std::string_view uri, const InlineTestAnalysis& analysis,
                                  const std::vector<Diagnostic>& first_list);

}  // namespace lirn
