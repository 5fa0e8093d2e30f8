// Comparisons whose sides have different declared types.
#include <string>

#include <gtest/gtest.h>

#include "semantic_diagnostics/support.hpp"

namespace lirn::semantic_test {
namespace {

// Each case marks only the principal of the offending comparison. The last case mixes comparisons,
// including a set against a string and a field against itself, and none of them produces a
// warning.
TEST(SemanticDiagnostics, ComparisonTypes) {
  expect_cases({
      {"allow r if principal is User and [[principal]].age == \"x\";", {"Type mismatch: comparing Long with String"}},
      {"allow r if principal is User and [[principal]].level == 3;",
       {"Type mismatch: comparing entity type 'Int' with Long literal"}},
      {"allow r if principal is User and [[principal]].age != principal.level;",
       {"Type mismatch: comparing Long with entity type 'Int'"}},
      {"allow r if principal is User and resource is Document and principal.name == resource.owner and "
       "principal.age >= 18 and principal.tags == \"x\" and principal.level == principal.level;",
       {}},
  });
  // This is checked separately because expect_cases does not look at severity: a mismatch is a
  // warning, not an error.
  const Annotations source(std::string(kSchema) + "allow r if principal is User and [[principal]].age == true;");
  const auto diagnostics = diagnose(source.code());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(diagnostics[0].message, "Type mismatch: comparing Long with Boolean");
}

}  // namespace
}  // namespace lirn::semantic_test
