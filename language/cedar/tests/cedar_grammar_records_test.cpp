// The record descriptions of both Cedar grammars must fit the grammars: a
// text that uses every rule and variant parses without any error and builds
// its records.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "lirn/cedar/cedar_grammar.hpp"
#include "lirn/cedar/cedar_schema_grammar.hpp"

namespace lirn {
namespace {

// Joins the errors into one line for an assertion message, each as record.field, reason and start
// byte, ended by "; "; an empty list gives an empty string.
std::string describe(const std::vector<grammar::GrammarError>& errors) {
  std::string out;
  for (const auto& e : errors) {
    out += e.record + "." + e.field + " " + e.reason + " @" + std::to_string(e.start_byte) + "; ";
  }
  return out;
}

TEST(CedarGrammarRecords, EveryPolicyRuleBuilds) {
  // The text reaches annotations with and without values, every scope form including slots and `is
  // ... in`, if-then-else, every binary and unary operator, has, like, is, records, sets, calls
  // and method calls, and trailing commas in lists.
  const std::string text = R"(
@id("every") @advice @if
permit(principal == Ns::User::"a", action == Action::"v", resource in Folder::"f")
when { if context.a || context.b && context.c == context.d in context.e has f has "g" like "h*" then context.x + context.y - context.z * -3 else !context.w };
forbid(principal in G::"g", action in [A::"x", B::"y",], resource == R::"r")
unless { principal.name(1, "two",) != resource["k"] || action < context || 1 <= 2 || 3 > 4 || 5 >= 6 }
when { [[true, false], {"a": 1, b: [], principal: 2,}, f(), g(1, 2), - context.x, (context.y), Ns::f(1)] == {} };
permit(principal is User in ?principal, action, resource is Ns::Doc)
when { action in A::"x" && principal has a.b.context && context.x is T && context.y is T in G::"g" };
permit(principal == ?principal, action, resource in ?resource);
)";
  const auto parsed = cedar_grammar::parse_policy_set(text);
  // ASSERT stops the test here, so the indexing below never runs on records that were not built.
  ASSERT_TRUE(parsed.errors.empty()) << describe(parsed.errors);
  // The plain syntax check must agree with the record-building parse on the same text.
  ASSERT_TRUE(cedar_grammar::syntax_errors(text).empty());
  ASSERT_TRUE(parsed.value.has_value());
  const auto& policies = parsed.value->policies;
  // Four policies, one for each `;` that closes a policy in the text.
  ASSERT_EQ(policies.size(), 4u);
  // @id("every"), @advice and @if give three annotations; only the first has a value, and that
  // value keeps its quotes.
  EXPECT_EQ(policies[0].annotations.size(), 3u);
  EXPECT_EQ(policies[0].annotations[0].value->value, "\"every\"");
  EXPECT_FALSE(policies[0].annotations[1].value.has_value());
  // std::get throws when another alternative is held, so each of these lines also checks which
  // variant the grammar built.
  const auto& eq = std::get<cedar_grammar::ScopeConstraint::Eq>(policies[0].scope.principal.constraint->node);
  // A namespaced entity type keeps its path joined with "::".
  EXPECT_EQ(std::get<cedar_grammar::ScopeTarget::Entity>(eq.target.node).entity.type, "Ns::User");
  const auto& in_list = std::get<cedar_grammar::ActionConstraint::InList>(policies[1].scope.action.constraint->node);
  // The trailing comma after B::"y" adds no third entity.
  EXPECT_EQ(in_list.entities.size(), 2u);
  // The second policy has one unless and one when clause, both counted as conditions.
  EXPECT_EQ(policies[1].conditions.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<cedar_grammar::Effect::Forbid>(policies[1].effect.node));
  const auto& is_in = std::get<cedar_grammar::ScopeConstraint::IsIn>(policies[2].scope.principal.constraint->node);
  EXPECT_EQ(is_in.type, "User");
  // A slot keeps its leading "?".
  EXPECT_EQ(std::get<cedar_grammar::ScopeTarget::Slot>(is_in.target.node).slot, "?principal");
  EXPECT_EQ(std::get<cedar_grammar::ScopeConstraint::Is>(policies[2].scope.resource.constraint->node).type, "Ns::Doc");
}

TEST(CedarGrammarRecords, EverySchemaRuleBuilds) {
  // The schema covers type aliases, multi-name entities with parents, attributes, tags and enums,
  // and actions with quoted names, parent lists and appliesTo, plus an annotated namespace.
  const std::string text = R"(
type Email = String;
entity Group;
@doc("people") entity User, Admin in [Group, App::Team] = { name: String, @a("b") "age"?: Long, tags: Set<Set<String>>, meta: { a: Bool }, } tags String;
entity Doc in App::Folder;
entity Color enum ["red", "green"];
action read, "write" in [Action::"all", "edit", NS::Action::"admin", manage]
  appliesTo { principal: [User, Admin], resource: Doc, context: {}, };
action delete in NS::Action::"all" appliesTo { principal: User, resource: Doc, context: Ctx };
@ns namespace App::Inner {
  type T = Set<Long>;
  entity Team;
  action act;
}
)";
  const auto parsed = cedar_schema_grammar::parse_schema(text);
  ASSERT_TRUE(parsed.errors.empty()) << describe(parsed.errors);
  ASSERT_TRUE(parsed.value.has_value());
  const auto& items = parsed.value->items;
  // Eight items: the namespace's inner declarations live inside it, and `User, Admin` is a single
  // item.
  ASSERT_EQ(items.size(), 8u);
  const auto& user = std::get<cedar_schema_grammar::SchemaItem::Entity>(items[2].node).decl;
  EXPECT_EQ(user.name.value, "User");
  EXPECT_EQ(user.name.span.start_line, 4u);
  EXPECT_EQ(user.annotations.at(0).key, "doc");
  ASSERT_EQ(user.extra_names.size(), 1u);
  EXPECT_EQ(user.extra_names[0].name.value, "Admin");
  ASSERT_EQ(user.body->fields.size(), 4u);
  // A quoted attribute name keeps its quotes.
  EXPECT_EQ(user.body->fields[1].name, "\"age\"");
  EXPECT_EQ(user.body->fields[1].annotations.at(0).value, "\"b\"");
  EXPECT_TRUE(user.body->fields[1].optional);
  EXPECT_FALSE(user.body->fields[0].optional);
  EXPECT_TRUE(user.tags.has_value());
  const auto& parents = std::get<cedar_schema_grammar::EntityParents::List>(user.parents->node);
  ASSERT_EQ(parents.types.size(), 2u);
  // App::Team splits into head "App" and the tail segment "Team".
  EXPECT_EQ(parents.types[1].head, "App");
  EXPECT_EQ(parents.types[1].tail.at(0).name, "Team");
  const auto& color = std::get<cedar_schema_grammar::SchemaItem::Entity>(items[4].node).decl;
  EXPECT_EQ(color.enumeration->values.size(), 2u);
  const auto& read = std::get<cedar_schema_grammar::SchemaItem::Action>(items[5].node).decl;
  EXPECT_EQ(read.extra_names.at(0).name.value, "\"write\"");
  // The third parent reference keeps its whole qualified text, quoted id included.
  EXPECT_EQ(std::get<cedar_schema_grammar::ActionParents::List>(read.parents->node).refs.at(2).name.value,
            "NS::Action::\"admin\"");
  const auto& decls = read.applies_to->decls;
  // principal, resource and context give three entries; the trailing comma adds none.
  ASSERT_EQ(decls.size(), 3u);
  const auto& principal = std::get<cedar_schema_grammar::AppliesToDecl::Principal>(decls[0].node);
  EXPECT_EQ(std::get<cedar_schema_grammar::EntityTypes::List>(principal.types.node).types.size(), 2u);
  const auto& ns = std::get<cedar_schema_grammar::SchemaItem::Namespace>(items[7].node).decl;
  EXPECT_EQ(ns.path.value, "App::Inner");
  // The namespace holds its type, entity and action declarations.
  EXPECT_EQ(ns.decls.size(), 3u);
}

}  // namespace
}  // namespace lirn
