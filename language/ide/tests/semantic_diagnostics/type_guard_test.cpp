// Type guards naming unknown types or types of the wrong kind.
#include <string>

#include <gtest/gtest.h>

#include "semantic_diagnostics/support.hpp"

namespace lirn::semantic_test {
namespace {

// The guarded variable and the named type must agree in kind, and the type must exist. The last
// case shows that an abstract type passes for principal and that a guard on a field path such as
// principal.id is not checked.
TEST(SemanticDiagnostics, TypeGuards) {
  expect_cases({
      {"allow r if [[principal is Document]];",
       {"'principal' cannot be 'Document' - 'Document' is a resource type, but principal is an actor built-in"}},
      {"allow r if not [[resource is User]];",
       {"'resource' cannot be 'User' - 'User' is an actor type, but resource is a resource built-in"}},
      {"allow r if [[principal is Ghost]];",
       {"Unknown type 'Ghost' in type guard - no entity or abstract with this name is defined in the schema"}},
      {"allow r if principal is Titled or resource is Document or principal.id is Ghost;", {}},
  });
}

}  // namespace
}  // namespace lirn::semantic_test
