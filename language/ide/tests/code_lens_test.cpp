/*
 * Tests the code lenses that an analysed rule file puts on names: coverage text on each rule and a
 * pass or fail result on each test. expect_lenses analyses a marked text, then compares each lens
 * title, and its byte span turned into line and column, with the expected entry at the same index.
 * Another test keeps the test run of a good text and has earlier_code_lenses lay those results
 * over edited texts the tests cannot run on, with carried-over titles suffixed. Cedar policy and
 * schema files, and rule files that do not compile, get no lenses.
 */
#include "lirn/ide/code_lens.hpp"

#include <gtest/gtest.h>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;
using test::analyse;

// One expected lens: the marker whose range it must cover and its exact title; a null title means
// the lens should read as not run.
struct Expected {
  const char* range;  // the marked range the lens sits on
  const char* title;
};

// Lenses must come in the order of the expected list, which in these texts follows the order in
// which the names appear.
void expect_lenses(const char* marked, const std::vector<Expected>& expected) {
  SCOPED_TRACE(marked);
  const Annotations source(marked);
  const auto analysis = analyse("file:///w/a.lirn", source.code());
  const auto& lenses = analysis->code_lenses();
  ASSERT_EQ(lenses.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].range);
    EXPECT_EQ(lenses[i].title, expected[i].title);
    // Lenses carry byte offsets, so converting them with Column::Bytes makes them comparable with
    // marker ranges measured the same way.
    const Range range{source.position_of(lenses[i].start, Column::Bytes),
                      source.position_of(lenses[i].end, Column::Bytes)};
    EXPECT_EQ(range, source.range(expected[i].range, Column::Bytes));
  }
}

TEST(CodeLens, TestResultsAndRuleCoverageOnTheirNames) {
  // `ok` applies to the first test and not to the second; `never` applies
  // to none; `deny` has no name and sits on its keyword.
  expect_lenses(R"(allow $ok[[ok]] if principal.role == "a";
allow $never[[never]] if principal.role == "b";
$deny[[deny]] if principal.role == "c";
test $pass[["passes"]] { principal { role: "a" } expect allow }
test $fail[["fails"]] { principal { role: "c" } expect allow }
test $rules[["by rule"]] { principal { role: "a" } expect { deny ok, allow gone } }
)",
                {{"ok", "covered both ways"},
                 {"never", "partially covered: no test triggers this rule"},
                 {"deny", "covered both ways"},
                 {"pass", "\u2713 passed"},
                 {"fail", "\u2717 failed: expected Allow, got Deny"},
                 {"rules", "\u2717 failed: rule 'ok': expected Deny, got Allow; rule 'gone' not found"}});
}

// With no test at all, each rule gets the plain uncovered title rather than a partial one; for a
// quoted name, the range includes the quotes.
TEST(CodeLens, EveryRuleUncoveredWhenTheFileHasNoTest) {
  expect_lenses("allow $a[[a]] if principal.role == \"a\";\ndeny $b[[\"b c\"]];\n",
                {{"a", "no test coverage"}, {"b", "no test coverage"}});
}

TEST(CodeLens, WhileTheTestsDoNotRunTheLastResultsStandMarkedAsSuch) {
  const auto ran = analyse("file:///w/a.lirn", R"(allow ok if principal.role == "a";
deny if principal.role == "x";
allow "b c" if principal.role == "b";
test "passes" { principal { role: "a" } expect allow }
test "fails" { principal { role: "b" } expect deny }
)");
  // The good text must produce a run, and tests_without_run must report that this run belongs to
  // it, so the later cases start from real results.
  ASSERT_TRUE(ran->test_run());
  EXPECT_FALSE(tests_without_run(*ran->grammar()->program, ran->test_run()));
  // Suffix appended to every title carried over from the earlier run.
  const char* const earlier = " (before the last edit)";
  const struct {
    const char* label;
    const char* text;
    std::vector<Expected> lenses;
  } cases[] = {
      {"a rule that does not compile; a test renamed, one moved",
       R"(allow $ok[[ok]] if principal.role == "a";
allow $bad[[bad]] if resource is Missing;
test $renamed[["renamed"]] { principal { role: "b" } expect allow }
test $fails[["fails"]] { principal { role: "b" } expect deny }
test $passes[["passes"]] { principal { role: "a" } expect allow }
)",
       {{"ok", "covered both ways"}, {"renamed", nullptr}, {"fails", "\u2717 failed: expected Deny, got Allow"},
        {"passes", "\u2713 passed"}}},
      {"a test block that does not read",
       R"(allow $ok[[ok]] if principal.role == "a";
$deny[[deny]] if principal.role == "x";
allow $bc[["b c"]] if principal.role == "b";
test $passes[["passes"]] { principal { role: } expect allow }
test $fails[["fails"]] {
  principal { role: "b" }
  expect { allow ok, deny ok }
}
)",
       {{"ok", "covered both ways"},
        {"deny", "partially covered: no test triggers this rule"},
        {"bc", "covered both ways"},
        {"passes", "\u2713 passed"},
        {"fails", "\u2717 failed: expected Deny, got Allow"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Annotations broken(c.text);
    const auto now = analyse("file:///w/a.lirn", broken.code());
    // The edited text must still parse into a program, because the earlier results are placed on
    // its names even though it cannot run.
    ASSERT_TRUE(now->grammar() && now->grammar()->program);
    const grammar::Program& program = *now->grammar()->program;
    // Each edited text must be one that the tests cannot run on.
    ASSERT_TRUE(tests_without_run(program, now->test_run()));
    // Results come from the earlier run but positions come from the edited program. A moved test
    // keeps its result at its new place, and the renamed test, which has no result in the run,
    // reads as not run.
    const auto lenses = earlier_code_lenses(program, *ran->test_run());
    ASSERT_EQ(lenses.size(), c.lenses.size());
    for (std::size_t i = 0; i < c.lenses.size(); ++i) {
      SCOPED_TRACE(c.lenses[i].range);
      const char* title = c.lenses[i].title;
      // A null expected title means the earlier run has no result for that name.
      EXPECT_EQ(lenses[i].title, title ? std::string(title) + earlier : "not run: the file has errors");
      const Range range{broken.position_of(lenses[i].start, Column::Bytes),
                        broken.position_of(lenses[i].end, Column::Bytes)};
      EXPECT_EQ(range, broken.range(c.lenses[i].range, Column::Bytes));
    }
  }
}

// Policy and schema documents, told apart by the uri, get no lenses, nor does a rule file whose
// rules fail to compile, even though it has a test.
TEST(CodeLens, NoneWhereNothingRuns) {
  const struct {
    const char* uri;
    const char* text;
  } cases[] = {
      {"file:///w/p.cedar", "permit(principal, action, resource);\n"},
      {"file:///w/s.cedarschema", "entity User;\n"},
      // Rules that do not compile give neither coverage nor results.
      {"file:///w/a.lirn", "allow a if resource is Missing;\ntest \"t\" { expect deny }\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(analyse(c.uri, c.text)->code_lenses().empty());
  }
}

}  // namespace
}  // namespace lirn
