/*
 * Checks that copying deep-copies the node tree. The copy's Ref under a Not is renamed while the
 * original keeps "a". A program holding a module, an entity and a set-typed field copies with its
 * field name intact, and debug_text names the Deny effect.
 */
#include "lirn/syntax/ast.hpp"

#include <gtest/gtest.h>

namespace lirn {
namespace {

// A copied tree must own its children: changing the copy leaves the original.
TEST(Ast, CopyIsDeep) {
  ExprAst leaf{ExprAst::Ref{"a", std::nullopt}};
  ExprAst original{ExprAst::Not{leaf}};
  ExprAst copy = original;
  std::get<ExprAst::Ref>(std::get<ExprAst::Not>(copy.node).operand->node).name = "b";
  EXPECT_EQ(std::get<ExprAst::Ref>(std::get<ExprAst::Not>(original.node).operand->node).name, "a");

  Program program;
  program.modules.push_back(ModuleDef{});
  program.modules[0].entities.push_back(
      EntityDef{SchemaEntityKind::Actor, "User", {}, {}, {FieldDef{"tags", false, TypeRef{TypeRef::Set{TypeRef{TypeRef::Named{"String"}}}}}}});
  Program program_copy = program;
  EXPECT_EQ(program_copy.modules[0].entities[0].fields[0].name, "tags");
  EXPECT_EQ(debug_text(EffectAst::Deny), "Deny");
}

}  // namespace
}  // namespace lirn
