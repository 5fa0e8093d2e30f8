// Schema-aware diagnostics as a whole: parser errors, the order of the
// lint's findings, and type names. Each check has its tests beside it in
// semantic_diagnostics/.
#include "lirn/ide/semantic_diagnostics.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "semantic_diagnostics/support.hpp"

namespace lirn::semantic_test {
namespace {

// Text the grammar accepts but the hand-written parser rejects gives only
// the parser's error, one line and one column before its position.
TEST(SemanticDiagnostics, ParserErrorOnly) {
  const std::string text = "allow r if principal.role == \"a\";\nuse schema;\n";
  const auto diagnostics = diagnose(text);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Expected 'allow', 'deny', 'mod', 'assert', or 'test', found use");
  EXPECT_EQ(diagnostics[0].range, (Range{{1, 0}, {1, 1}}));
  EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Error);
}

TEST(SemanticDiagnostics, LintWarningsComeLast) {
  const std::string text = std::string(kSchema) + "allow w if forall t in resource.tags: t == \"a\";\n";
  const auto diagnostics = diagnose(text);
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_NE(diagnostics[0].message.find("Field 'tags' on 'resource'"), std::string::npos);
  EXPECT_EQ(diagnostics[1].code, std::optional<std::string>("W001"));
}

TEST(SemanticDiagnostics, ResolvedTypeNames) {
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Named{"long"}}).display_name(), "Long");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Set{TypeRef{TypeRef::Named{"BOOLEAN"}}}}).display_name(),
            "Set<Boolean>");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Named{"Int"}}).display_name(), "Int");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Record{}}).display_name(), "unknown");
}

}  // namespace
}  // namespace lirn::semantic_test
