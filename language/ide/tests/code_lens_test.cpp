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

struct Expected {
  const char* range;  // the marked range the lens sits on
  const char* title;
};

void expect_lenses(const char* marked, const std::vector<Expected>& expected) {
  SCOPED_TRACE(marked);
  const Annotations source(marked);
  const auto analysis = analyse("file:///w/a.lirn", source.code());
  const auto& lenses = analysis->code_lenses();
  ASSERT_EQ(lenses.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].range);
    EXPECT_EQ(lenses[i].title, expected[i].title);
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

TEST(CodeLens, EveryRuleUncoveredWhenTheFileHasNoTest) {
  expect_lenses("allow $a[[a]] if principal.role == \"a\";\ndeny $b[[\"b c\"]];\n",
                {{"a", "no test coverage"}, {"b", "no test coverage"}});
}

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
