// Check: the two sides of a comparison have different declared types.
#include "semantic_diagnostics/checks.hpp"

namespace lirn::semantic_detail {
namespace {

// Literals map to the same primitive names that type_ref_to_resolved produces. A path reference
// resolves under the guards used for the left side, and any other pattern becomes Unknown, which
// silences the check.
ResolvedType pattern_type(const grammar::Pattern& pattern, const TypeGuards& guards, const SchemaTables& tables) {
  return std::visit(
      [&](const auto& p) -> ResolvedType {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, grammar::Pattern::StringLit>) {
          return {ResolvedType::Primitive{"String"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::NumberLit>) {
          return {ResolvedType::Primitive{"Long"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::True> ||
                             std::is_same_v<P, grammar::Pattern::False>) {
          return {ResolvedType::Primitive{"Boolean"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::PathRef>) {
          return resolve_path_type(*p.path, guards, tables);
        } else {
          return {ResolvedType::Unknown{}};
        }
      },
      pattern.node);
}

// Only a primitive against a primitive, or an entity against a primitive in either order, gets a
// message; a Set on either side gets none. For example, Long with String reads "Type mismatch:
// comparing Long with String".
std::optional<std::string> mismatch_message(const ResolvedType& left, const ResolvedType& right) {
  const auto* left_primitive = std::get_if<ResolvedType::Primitive>(&left.node);
  const auto* right_primitive = std::get_if<ResolvedType::Primitive>(&right.node);
  const auto* left_entity = std::get_if<ResolvedType::Entity>(&left.node);
  const auto* right_entity = std::get_if<ResolvedType::Entity>(&right.node);
  if (left_primitive && right_primitive) {
    return "Type mismatch: comparing " + left_primitive->name + " with " + right_primitive->name;
  }
  if (left_entity && right_primitive) {
    return "Type mismatch: comparing entity type '" + left_entity->name + "' with " + right_primitive->name +
           " literal";
  }
  if (left_primitive && right_entity) {
    return "Type mismatch: comparing " + left_primitive->name + " with entity type '" + right_entity->name + "'";
  }
  return std::nullopt;  // sets against anything are not reported
}

}  // namespace

void check_comparison(const grammar::Expr::Compare& compare, const PositionIndex& positions, const SchemaTables& tables,
                      const TypeGuards& guards, std::vector<Diagnostic>& out) {
  // The word operators (`containsAny`, `isInRange`, …) compare a value with
  // something of another type by design.
  constexpr std::size_t kSymbolOperators = 6;
  // The six symbol operators must come first among the operator's variant alternatives, because
  // any index of six or more returns here.
  if (compare.op.node.index() >= kSymbolOperators) return;
  const ResolvedType left = resolve_path_type(compare.path, guards, tables);
  const ResolvedType right = pattern_type(compare.pattern, guards, tables);
  const auto is_unknown = [](const ResolvedType& t) { return std::holds_alternative<ResolvedType::Unknown>(t.node); };
  const auto is_entity = [](const ResolvedType& t) { return std::holds_alternative<ResolvedType::Entity>(t.node); };
  // Either side being Unknown means too little is known to warn. Two entity types, or two equal
  // types, pass with no report.
  if (is_unknown(left) || is_unknown(right) || (is_entity(left) && is_entity(right)) || left == right) return;
  auto message = mismatch_message(left, right);
  if (!message) return;
  const auto& head = compare.path.head;
  // The range spans only the head word of the left path, converted from bytes to characters.
  out.push_back(make_diagnostic(byte_range(positions, head.span.start_byte, head.value.size()),
                                DiagnosticSeverity::Warning, std::move(*message)));
}

}  // namespace lirn::semantic_detail
