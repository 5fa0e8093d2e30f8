// Fields read from the principal and the resource under type guards.
#include <string>

#include <gtest/gtest.h>

#include "semantic_diagnostics/support.hpp"

namespace lirn::semantic_test {
namespace {

const std::string kNeedsActorGuard =
    "requires a type guard - base actor has no fields. Use 'actor is <Type> and ...' or add type "
    "parameter to assert";

TEST(SemanticDiagnostics, FieldAccessUnderGuards) {
  expect_cases({
      {"allow r if [[principal.role]] == \"admin\";", {"Field 'role' on 'actor' " + kNeedsActorGuard}},
      {"allow r if principal.id == \"a\" and context.ip == \"1.2.3.4\";", {}},
      {"allow r if principal is User and [[principal.nmae]] == \"x\";", {"Field 'nmae' does not exist on type 'User'"}},
      {"allow r if principal is User and principal.title == \"x\" and principal.name == \"y\";", {}},
      {"allow r if (principal is User) and [[principal.age]] > 3;", {"Field 'age' on 'actor' " + kNeedsActorGuard}},
      {"allow r if context.x == \"é\" or [[actor.role]] == \"a\";", {"Field 'role' on 'actor' " + kNeedsActorGuard}},
      {"allow r if resource is Document and resource.owner.name == \"x\";", {}},
      {"allow r if exists t in [[resource.tags]]: t == \"a\" and \"x\" in [[resource.labels]];",
       {"Field 'tags' on 'resource' requires a type guard - base resource has no fields. Use 'resource is <Type> "
        "and ...' or add type parameter to assert",
        "Field 'labels' on 'resource' requires a type guard - base resource has no fields. Use 'resource is "
        "<Type> and ...' or add type parameter to assert"}},
      // An assertion's type parameters guard its body; context and action are skipped.
      {"assert Owns<User, Document> if [[principal.nope]] == resource.owner;",
       {"Field 'nope' does not exist on type 'User'"}},
      {"assert Ctx<context, Titled> if resource.title == \"t\" and [[principal.name]] == \"a\";",
       {"Field 'name' on 'actor' " + kNeedsActorGuard}},
  });
}

// Long `and` chains are deep in the grammar's tree (the walks keep their own
// stack); the guard at the front still covers the last operand.
TEST(SemanticDiagnostics, LongConjunctions) {
  std::string text = std::string(kSchema) + "allow r if principal is User";
  for (int i = 0; i < 200; ++i) text += " and principal.name == \"x\"";
  text += " and principal.nope == 1;";
  const auto diagnostics = diagnose(text);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].message, "Field 'nope' does not exist on type 'User'");
}

}  // namespace
}  // namespace lirn::semantic_test
