// The code lenses of a Lirn file: above each `test` block what its last run
// gave, above each rule what the tests make of it. Read from the analysis's
// own test run, so showing them runs nothing. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/inline_tests.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// The command every lens carries: it runs the file's tests again, with the
// document's URI as its one argument.
inline constexpr std::string_view kRunTestsCommand = "lirn.runTests";

struct CodeLensItem {
  // The byte span of the test's name or the rule's name (its effect keyword
  // when it has none): the editor shows the lens above that line.
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string title;
  friend bool operator==(const CodeLensItem&, const CodeLensItem&) = default;
};

// "✓ passed" or "✗ failed: <message>".
std::string test_lens_title(const TestResult& result);

// One lens per test of `run.tests` and per rule of `run.coverage` that the
// records place, tests and rules each in file order.
std::vector<CodeLensItem> code_lenses(const grammar::GrammarParse& parse, const InlineTestRun& run);

// True when the file has test blocks but `run` (this text's) is absent: a
// test block or a rule does not read, or the rules do not compile. The
// records still place the tests and rules: they skip only what does not read.
bool tests_without_run(const grammar::Program& program, const std::optional<InlineTestRun>& run);

// The lenses of such a file from `last`, the run of an earlier text: each
// test and rule that run knows by name (the n-th of a name matching the
// n-th) gets its result there, marked as such; a test it does not know says
// that the tests did not run. A rule it does not know gets no lens: without
// a run nothing can be said about it.
std::vector<CodeLensItem> earlier_code_lenses(const grammar::Program& program, const InlineTestRun& last);

}  // namespace lirn
