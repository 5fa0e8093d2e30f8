// The inline test runner of a Lirn file: builds a request from each `test`
// block, decides it against the file's own rules, checks the expectation,
// and reports for every rule whether the tests make it apply and not apply.
// Also the editor-neutral parts of the test stage that follows the first
// diagnostics publish: the `lirn/testResults` payload and the coverage
// warnings. Pure functions of the text, thread-safe; each runs in full
// (test_stage_cache.hpp has the run that reuses the previous revision's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

// One per test, in file order.
struct TestResult {
  std::string name;
  std::uint32_t line = 0;  // 0-based: first line holding "test" and the quoted name
  bool passed = false;
  std::string message;  // empty when passed
  friend bool operator==(const TestResult&, const TestResult&) = default;
};

// One per compiled rule, in rule order.
struct RuleCoverage {
  std::string name;
  std::uint32_t line = 0;  // 0-based: first line holding "allow NAME" or "deny NAME"
  bool has_positive = false;  // some test's request makes the rule apply
  bool has_negative = false;  // some test's request makes it not apply
  std::string status;         // "full", "partial" or "none"
  friend bool operator==(const RuleCoverage&, const RuleCoverage&) = default;
};

struct InlineTestRun {
  std::vector<TestResult> tests;
  std::vector<RuleCoverage> coverage;
};

// What the tests make of a rule, in the words both its coverage warning and
// its code lens use: "covered both ways", "no test coverage" or "partially
// covered: ..." with the case no test checks.
std::string coverage_summary(const RuleCoverage& coverage);

// Absent when the text does not parse with its tests, has no test, or does
// not compile.
std::optional<InlineTestRun> run_inline_tests(std::string_view text);

// The request a test describes: for a single-value entity `kind` maps to the
// value; for a block entity every field gives "kind.field" and then `kind`
// maps to an object of the fields. Later writes replace earlier ones.
Json build_test_request(const TestDef& test);

// {"name", "line", "passed", "message"} and
// {"name", "line", "has_positive", "has_negative", "status"}.
Json to_json(const TestResult& result);
Json to_json(const RuleCoverage& coverage);

// The parameters of the `lirn/testResults` notification: `uri`, `tests` and
// `coverage`; both arrays empty when the run gave nothing.
Json test_results_params(std::string_view uri, const std::optional<InlineTestRun>& run);

// What the test stage sends after the first publish, in this order: the
// notification parameters, then (when present) the second publish's
// diagnostics, which are the first list followed by the coverage warnings.
struct TestStageOutput {
  Json test_results;
  std::optional<std::vector<Diagnostic>> republish;
};

TestStageOutput run_test_stage(std::string_view uri, std::string_view text, const std::vector<Diagnostic>& first_list);

}  // namespace lirn
