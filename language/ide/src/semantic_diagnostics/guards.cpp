// The type guards of a rule body (`principal is T and ...`) and of an
// assertion's type parameters.
#include "semantic_diagnostics/checks.hpp"

namespace lirn::semantic_detail {

TypeGuards assert_guards(const grammar::AssertDef& assert_def, const SchemaTables& tables) {
  TypeGuards guards;
  if (!assert_def.type_params) return guards;
  std::vector<const std::string*> names{&assert_def.type_params->first.name};
  for (const auto& tail : assert_def.type_params->rest) names.push_back(&tail.name);
  for (const std::string* name : names) {
    const std::string lower = lowercase(*name);
    if (lower == "context" || lower == "action") continue;
    if (auto kind = tables.entity_kinds.find(*name); kind != tables.entity_kinds.end()) {
      guards[kind->second == SchemaEntityKind::Actor ? "actor" : "resource"] = *name;
    } else if (tables.abstracts.count(*name) != 0) {
      guards["resource"] = *name;
    }
  }
  return guards;
}

}  // namespace lirn::semantic_detail

namespace lirn {

// Conditions nest as deep as the text does, so both walks below keep their
// own stack.
TypeGuards collect_grammar_is_type_guards(const grammar::Expr& expr) {
  TypeGuards guards;
  std::vector<const grammar::Expr*> stack{&expr};
  while (!stack.empty()) {
    const grammar::Expr* current = stack.back();
    stack.pop_back();
    if (const auto* conjunction = std::get_if<grammar::Expr::And>(&current->node)) {
      // Pushed last to first: the first operand's guards are set first and
      // later ones replace them.
      for (auto it = conjunction->operands.rbegin(); it != conjunction->operands.rend(); ++it) stack.push_back(&*it);
    } else if (const auto* is_type = std::get_if<grammar::Expr::IsType>(&current->node)) {
      if (!is_type->path.segments.empty()) continue;
      const std::string& head = is_type->path.head.value;
      guards[head == "principal" ? "actor" : head] = is_type->type_name;
    }
  }
  return guards;
}

}  // namespace lirn
