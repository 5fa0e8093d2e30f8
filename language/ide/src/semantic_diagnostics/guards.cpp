// The type guards of a rule body (`principal is T and ...`) and of an
// assertion's type parameters.
#include "expr_walk.hpp"
#include "semantic_diagnostics/checks.hpp"

namespace lirn::semantic_detail {

TypeGuards assert_guards(const grammar::AssertDef& assert_def, const SchemaTables& tables) {
  return assert_type_guards(assert_def, [&](const std::string& name) -> std::optional<bool> {
    const std::string lower = lowercase(name);
    if (lower == "context" || lower == "action") return std::nullopt;
    if (auto kind = tables.entity_kinds.find(name); kind != tables.entity_kinds.end()) {
      return kind->second == SchemaEntityKind::Actor;
    }
    if (tables.abstracts.count(name) != 0) return false;
    return std::nullopt;
  });
}

}  // namespace lirn::semantic_detail

namespace lirn {

TypeGuards assert_type_guards(const grammar::AssertDef& def,
                              const std::function<std::optional<bool>(const std::string&)>& is_actor) {
  TypeGuards guards;
  if (!def.type_params) return guards;
  std::vector<const std::string*> names{&def.type_params->first.name};
  for (const auto& tail : def.type_params->rest) names.push_back(&tail.name);
  for (const std::string* name : names) {
    if (const auto actor = is_actor(*name)) guards[*actor ? "actor" : "resource"] = *name;
  }
  return guards;
}

TypeGuards collect_grammar_is_type_guards(const grammar::Expr& expr) {
  TypeGuards guards;
  // Only the conjunction at the top guards the whole condition; its first
  // operand's guards are set first and later ones replace them.
  walk_conditions(expr, [&](const grammar::Expr& current) {
    if (std::holds_alternative<grammar::Expr::And>(current.node)) return true;
    const auto* is_type = std::get_if<grammar::Expr::IsType>(&current.node);
    if (is_type != nullptr && is_type->path.segments.empty()) {
      const std::string& head = is_type->path.head.value;
      guards[head == "principal" ? "actor" : head] = is_type->type_name;
    }
    return false;
  });
  return guards;
}

}  // namespace lirn
