// Schema-aware diagnostics: unknown expected rules, field access under type
// guards, type guards, comparison types, parser errors, and the W001 tail.
#include "lirn/ide/semantic_diagnostics.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;

constexpr std::string_view kSchema =
    "mod {\n"
    "  actor User is Titled { name String, age Long, level Int, tags Set<String>, };\n"
    "  resource Document { owner String, };\n"
    "  abstract Titled { title String, };\n"
    "};\n";

std::vector<Diagnostic> diagnose(const std::string& text) {
  auto parsed = grammar::parse_grammar(text);
  EXPECT_TRUE(parsed.program.has_value());
  if (!parsed.program) return {};
  return semantic_diagnostics(text, parsed.program->items);
}

struct Case {
  std::string_view marked;  // appended to kSchema; [[...]] marks each expected range, in order
  std::vector<std::string> messages;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations source(std::string(kSchema) + std::string(c.marked));
    const auto diagnostics = diagnose(source.code());
    const auto ranges = source.ranges();
    ASSERT_EQ(diagnostics.size(), c.messages.size());
    ASSERT_EQ(ranges.size(), c.messages.size());
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      EXPECT_EQ(diagnostics[i].message, c.messages[i]);
      EXPECT_EQ(diagnostics[i].range, ranges[i]);
      EXPECT_EQ(diagnostics[i].source, "lirn");
      EXPECT_FALSE(diagnostics[i].code.has_value());
    }
  }
}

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
  const Annotations source(std::string(kSchema) + "allow r if principal is User and [[principal]].age == true;");
  const auto diagnostics = diagnose(source.code());
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(diagnostics[0].message, "Type mismatch: comparing Long with Boolean");
}

TEST(SemanticDiagnostics, UnknownRulesInExpectations) {
  expect_cases({
      {"allow known;\ntest \"t\" { principal { id: \"a\", } expect { allow known, deny [[missing]], } }",
       {"Unknown rule 'missing' in expect block - no rule with this name exists"}},
      // Each test's own header is found, also when another test's name
      // starts with it, and every unknown entry of one block is reported.
      {"allow known;\ntest \"t2\" { expect { deny [[gone]], } }\n"
       "test \"t\" { expect { allow [[missing]], deny known, deny [[other]], } }",
       {"Unknown rule 'gone' in expect block - no rule with this name exists",
        "Unknown rule 'missing' in expect block - no rule with this name exists",
        "Unknown rule 'other' in expect block - no rule with this name exists"}},
      // The name cannot be found as written, so nothing is reported.
      {"allow known;\ntest \"a\\\"b\" { expect { deny missing, } }", {}},
  });
}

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

TEST(SemanticDiagnostics, ResolvedTypeNames) {
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Named{"long"}}).display_name(), "Long");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Set{TypeRef{TypeRef::Named{"BOOLEAN"}}}}).display_name(),
            "Set<Boolean>");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Named{"Int"}}).display_name(), "Int");
  EXPECT_EQ(type_ref_to_resolved(TypeRef{TypeRef::Record{}}).display_name(), "unknown");
}

}  // namespace
}  // namespace lirn
