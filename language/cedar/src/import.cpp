#include "lirn/cedar/import.hpp"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <utility>

#include "import_internal.hpp"
#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/parser.hpp"
#include "lirn/semantics/operators.hpp"
#include "lirn/util/try.hpp"

namespace lirn::cedar {
namespace {

template <typename T>
using Result = tl::expected<T, ImportError>;

tl::unexpected<ImportError> fail(std::string message) {
  return tl::make_unexpected(ImportError{std::move(message), std::nullopt});
}

PathSegmentAst field(std::string name) { return PathSegmentAst{PathSegmentAst::Field{std::move(name)}}; }

PathAst path_of(std::initializer_list<std::string_view> names) {
  PathAst path;
  for (auto name : names) path.segments.push_back(field(std::string(name)));
  return path;
}

PatternAst literal(Json value) { return PatternAst{PatternAst::Literal{std::move(value)}}; }

Json int_json(std::int64_t value) {
  if (value >= 0) return Json(static_cast<std::uint64_t>(value));
  return Json(value);
}

ExprAst compare(PathAst path, CompareOpAst op, PatternAst pattern) {
  return ExprAst{ExprAst::Compare{std::move(path), std::move(pattern), op}};
}

// The constant `true` condition, and `false` as its negation.
ExprAst true_form() { return compare(path_of({"_always"}), CompareOpAst::Eq, PatternAst{PatternAst::Wildcard{}}); }
ExprAst bool_form(bool value) {
  if (value) return true_form();
  return ExprAst{ExprAst::Not{true_form()}};
}

ExprAst not_of(ExprAst operand) { return ExprAst{ExprAst::Not{std::move(operand)}}; }

// Two-operand lists built by moving: a braced list would copy both subtrees,
// which makes nested if-then-else conversion quadratic.
template <typename Node>
ExprAst pair_of(ExprAst a, ExprAst b) {
  Node node;
  node.operands.reserve(2);
  node.operands.push_back(std::move(a));
  node.operands.push_back(std::move(b));
  return ExprAst{std::move(node)};
}

ExprAst and_of(ExprAst a, ExprAst b) { return pair_of<ExprAst::And>(std::move(a), std::move(b)); }

ExprAst or_of(ExprAst a, ExprAst b) { return pair_of<ExprAst::Or>(std::move(a), std::move(b)); }

// The conditions built so far may be cloned (the general `if`); a budget on
// the nodes they hold keeps nested `if`s from growing the tree exponentially.
constexpr std::size_t kMaxConditionNodes = 100000;

std::size_t count_nodes(const ExprAst& expr) {
  std::size_t count = 0;
  std::vector<const ExprAst*> stack{&expr};
  while (!stack.empty()) {
    const ExprAst* e = stack.back();
    stack.pop_back();
    ++count;
    if (const auto* a = std::get_if<ExprAst::And>(&e->node)) {
      for (const auto& op : a->operands) stack.push_back(&op);
    } else if (const auto* o = std::get_if<ExprAst::Or>(&e->node)) {
      for (const auto& op : o->operands) stack.push_back(&op);
    } else if (const auto* n = std::get_if<ExprAst::Not>(&e->node)) {
      stack.push_back(&*n->operand);
    }
  }
  return count;
}

std::string lower_ascii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// `x in Type::"id"`: a resource is in a container when its attribute named
// after the container's type holds the id (`resource.folder == "f"`), an
// action is the action itself, anything else lists its groups
// (`"admins" in principal.groups`).
ExprAst membership(PathAst member, const CedarEntityRef& entity) {
  const auto& head = std::get<PathSegmentAst::Field>(member.segments.front().node).name;
  if (member.segments.size() == 1 && head == "resource") {
    member.segments.push_back(field(lower_ascii(entity.path.back())));
    return compare(std::move(member), CompareOpAst::Eq, literal(Json(entity.id)));
  }
  if (member.segments.size() == 1 && head == "action") {
    return compare(std::move(member), CompareOpAst::Eq, literal(Json(entity.id)));
  }
  member.segments.push_back(field("groups"));
  return ExprAst{ExprAst::In{std::move(member), literal(Json(entity.id))}};
}

class Converter {
 public:
  Result<ExprAst> convert(const CedarExpr& expr) {
    return std::visit([&](const auto& e) { return convert_node(e, expr); }, expr.node);
  }

 private:
  Result<ExprAst> convert_node(const CedarExpr::IfThenElse& e, const CedarExpr&) {
    if (const auto* known = std::get_if<CedarExpr::Bool>(&e.cond->node)) {
      return convert(known->value ? *e.then_expr : *e.else_expr);
    }
    LIRN_TRY(auto cond, convert(*e.cond));
    const auto* then_bool = std::get_if<CedarExpr::Bool>(&e.then_expr->node);
    const auto* else_bool = std::get_if<CedarExpr::Bool>(&e.else_expr->node);
    const bool then_true = then_bool && then_bool->value;
    const bool then_false = then_bool && !then_bool->value;
    const bool else_true = else_bool && else_bool->value;
    const bool else_false = else_bool && !else_bool->value;
    if (then_true && else_false) return cond;
    if (then_false && else_true) return not_of(std::move(cond));
    if (then_true) {
      LIRN_TRY(auto otherwise, convert(*e.else_expr));
      return or_of(std::move(cond), std::move(otherwise));
    }
    if (else_false) {
      LIRN_TRY(auto then_expr, convert(*e.then_expr));
      return and_of(std::move(cond), std::move(then_expr));
    }
    LIRN_TRY(auto then_expr, convert(*e.then_expr));
    LIRN_TRY(auto else_expr, convert(*e.else_expr));
    cloned_ += count_nodes(cond);
    if (cloned_ > kMaxConditionNodes) {
      return fail("Condition too large to convert (more than " +
                  std::to_string(kMaxConditionNodes) + " nodes)");
    }
    ExprAst negated = not_of(cond);
    return or_of(and_of(std::move(cond), std::move(then_expr)),
                 and_of(std::move(negated), std::move(else_expr)));
  }

  Result<ExprAst> convert_node(const CedarExpr::Or&, const CedarExpr& whole) {
    ExprAst::Or result;
    for (const CedarExpr* operand : flatten_or(whole)) {
      LIRN_TRY(auto converted, convert(*operand));
      result.operands.push_back(std::move(converted));
    }
    return ExprAst{std::move(result)};
  }

  Result<ExprAst> convert_node(const CedarExpr::And&, const CedarExpr& whole) {
    ExprAst::And result;
    for (const CedarExpr* operand : flatten_and(whole)) {
      LIRN_TRY(auto converted, convert(*operand));
      result.operands.push_back(std::move(converted));
    }
    return ExprAst{std::move(result)};
  }

  Result<ExprAst> convert_node(const CedarExpr::Relation& e, const CedarExpr&) {
    // `User::"alice" == principal` reads as `principal == "alice"`: Lirn puts
    // the path first, so a value on the left swaps sides (and mirrors the
    // order of `<` and friends).
    if (!expr_to_path(*e.lhs) && expr_to_path(*e.rhs)) {
      LIRN_TRY(auto path, expr_to_path(*e.rhs));
      if (auto host = ip_host_equality(e.op, *e.lhs)) return in_host_range(std::move(path), *host, e.op);
      LIRN_TRY(auto pattern, expr_to_pattern(*e.lhs));
      return compare(std::move(path), compare_op(mirrored(e.op)), std::move(pattern));
    }
    if (auto path = expr_to_path(*e.lhs)) {
      if (auto host = ip_host_equality(e.op, *e.rhs)) return in_host_range(std::move(*path), *host, e.op);
      LIRN_TRY(auto pattern, expr_to_pattern(*e.rhs));
      return compare(std::move(*path), compare_op(e.op), std::move(pattern));
    }
    const auto lhs = expr_to_i64(*e.lhs);
    const auto rhs = expr_to_i64(*e.rhs);
    if (lhs && rhs) return bool_form(evaluate(*lhs, e.op, *rhs));
    if (auto same = same_host(e.op, *e.lhs, *e.rhs)) return bool_form(e.op == CedarRelOp::Eq ? *same : !*same);
    return fail("Cannot convert expression to path: " + debug_text(*e.lhs));
  }

  Result<ExprAst> convert_node(const CedarExpr::InExpr& e, const CedarExpr&) {
    // `principal in Group::"admins"` in a condition means what it means in
    // the scope.
    if (const auto* entity = std::get_if<CedarExpr::Entity>(&e.rhs->node)) {
      // An entity is in itself; whether it is in another one is known only
      // to the entity store, which a Lirn rule cannot consult.
      if (const auto* member = std::get_if<CedarExpr::Entity>(&e.lhs->node)) {
        if (same_entity(member->ref, entity->ref)) return bool_form(true);
        return fail("Membership of one entity literal in another depends on the entity store");
      }
      LIRN_TRY(auto member, expr_to_path(*e.lhs));
      return membership(std::move(member), entity->ref);
    }
    LIRN_TRY(auto element, expr_to_pattern(*e.lhs));
    LIRN_TRY(auto container, expr_to_path(*e.rhs));
    return ExprAst{ExprAst::In{std::move(container), std::move(element)}};
  }

  // `e has a.b.c` holds when each step exists: a chain of guards, one per
  // name, so the converted rule never reads past a missing attribute.
  Result<ExprAst> convert_node(const CedarExpr::Has& e, const CedarExpr&) {
    LIRN_TRY(auto path, expr_to_path(*e.expr));
    ExprAst::And guards;
    for (const auto& attr : e.attrs) {
      path.segments.push_back(field(attr));
      guards.operands.push_back(ExprAst{ExprAst::Has{path}});
    }
    if (guards.operands.size() == 1) return std::move(guards.operands.front());
    return ExprAst{std::move(guards)};
  }

  Result<ExprAst> convert_node(const CedarExpr::Like& e, const CedarExpr&) {
    LIRN_TRY(auto path, expr_to_path(*e.expr));
    // In Lirn every `*` is a wildcard: the converted rule would match more.
    if (e.escaped_star) return fail("Like pattern with an escaped '*' has no Lirn equivalent");
    return ExprAst{ExprAst::Like{std::move(path), e.pattern}};
  }

  Result<ExprAst> convert_node(const CedarExpr::Is& e, const CedarExpr&) {
    const CedarEntityRef* group = nullptr;
    if (e.in_expr) {
      const auto* entity = std::get_if<CedarExpr::Entity>(&(*e.in_expr)->node);
      if (!entity) return fail("'is ... in' expects an entity reference as the group");
      group = &entity->ref;
    }
    LIRN_TRY(auto path, expr_to_path(*e.expr));
    PathAst type_path = path;
    type_path.segments.push_back(field("type"));
    ExprAst type_test = compare(std::move(type_path), CompareOpAst::Eq, literal(Json(e.type_name)));
    if (!group) return type_test;
    path.segments.push_back(field("groups"));
    ExprAst membership{ExprAst::In{std::move(path), literal(Json(group->id))}};
    return and_of(std::move(type_test), std::move(membership));
  }

  Result<ExprAst> convert_node(const CedarExpr::Add& e, const CedarExpr& whole) {
    const auto value = expr_to_i64(whole);
    if (!value) {
      return fail(std::string("Arithmetic '") + (e.op == CedarAddOp::Add ? "+" : "-") +
                  "' with non-literal operands not yet supported");
    }
    return compare(path_of({"_computed"}), CompareOpAst::Eq, literal(int_json(*value)));
  }

  Result<ExprAst> convert_node(const CedarExpr::Mul&, const CedarExpr& whole) {
    const auto value = expr_to_i64(whole);
    if (!value) return fail("Arithmetic '*' with non-literal operands not yet supported");
    return compare(path_of({"_computed"}), CompareOpAst::Eq, literal(int_json(*value)));
  }

  Result<ExprAst> convert_node(const CedarExpr::Neg&, const CedarExpr& whole) {
    const auto value = expr_to_i64(whole);
    if (!value) return fail("Unary negation of non-literal not yet supported");
    return compare(path_of({"_computed"}), CompareOpAst::Eq, literal(int_json(*value)));
  }

  Result<ExprAst> convert_node(const CedarExpr::Not& e, const CedarExpr&) {
    LIRN_TRY(auto operand, convert(*e.operand));
    return not_of(std::move(operand));
  }

  Result<ExprAst> convert_node(const CedarExpr::Access&, const CedarExpr& whole) {
    LIRN_TRY(auto path, expr_to_path(whole));
    return compare(std::move(path), CompareOpAst::Eq, literal(Json(true)));
  }

  Result<ExprAst> convert_node(const CedarExpr::Var&, const CedarExpr& whole) {
    LIRN_TRY(auto path, expr_to_path(whole));
    return compare(std::move(path), CompareOpAst::Eq, literal(Json(true)));
  }

  Result<ExprAst> convert_node(const CedarExpr::MethodCall& e, const CedarExpr&) { return convert_method_call(e); }

  Result<ExprAst> convert_node(const CedarExpr::Index&, const CedarExpr& whole) {
    LIRN_TRY(auto path, expr_to_path(whole));
    return compare(std::move(path), CompareOpAst::Eq, literal(Json(true)));
  }
  Result<ExprAst> convert_node(const CedarExpr::Bool& e, const CedarExpr&) { return bool_form(e.value); }
  Result<ExprAst> convert_node(const CedarExpr::Int&, const CedarExpr&) {
    return fail("Standalone literal not supported as condition");
  }
  Result<ExprAst> convert_node(const CedarExpr::Str&, const CedarExpr&) {
    return fail("Standalone literal not supported as condition");
  }
  Result<ExprAst> convert_node(const CedarExpr::Entity&, const CedarExpr&) {
    return fail("Standalone entity reference not supported as condition");
  }
  Result<ExprAst> convert_node(const CedarExpr::ExtFun& e, const CedarExpr&) {
    return fail("Extension function '" + e.name + "' not supported");
  }
  Result<ExprAst> convert_node(const CedarExpr::Set&, const CedarExpr&) {
    return fail("Set literals not supported as condition");
  }
  Result<ExprAst> convert_node(const CedarExpr::Record&, const CedarExpr&) {
    return fail("Record literals not supported as condition");
  }

  // `x == ip("10.0.0.1")`: the host address of an equality or inequality
  // with an IP literal that names one address (no prefix).
  static std::optional<std::string> ip_host_equality(CedarRelOp op, const CedarExpr& value) {
    if (op != CedarRelOp::Eq && op != CedarRelOp::Neq) return std::nullopt;
    const auto* call = std::get_if<CedarExpr::ExtFun>(&value.node);
    if (!call || call->name != "ip" || call->args.size() != 1) return std::nullopt;
    const auto* text = std::get_if<CedarExpr::Str>(&call->args[0].node);
    if (!text || text->value.find('/') != std::string::npos) return std::nullopt;
    return text->value;
  }

  // `ip("127.0.0.1") == ip("127.0.0.1")`: whether two constant host
  // addresses are one, by value (`::1` is `0::1`). Nothing unless both
  // parse: Cedar refuses a bad address when the policy runs.
  static std::optional<bool> same_host(CedarRelOp op, const CedarExpr& lhs, const CedarExpr& rhs) {
    const auto a = ip_host_equality(op, lhs);
    const auto b = ip_host_equality(op, rhs);
    if (!a || !b || !parse_ip_address(*a) || !parse_ip_address(*b)) return std::nullopt;
    return ip_in_range(*a, *b + (b->find(':') == std::string::npos ? "/32" : "/128"));
  }

  // An address equals a host exactly when it lies in the range holding only
  // that host (/32, or /128 for IPv6); a string comparison would instead
  // miss other spellings of the same address (`::1` and `0::1`).
  static ExprAst in_host_range(PathAst path, const std::string& host, CedarRelOp op) {
    const bool v6 = host.find(':') != std::string::npos;
    ExprAst test = compare(std::move(path), CompareOpAst::IsInRange, literal(Json(host + (v6 ? "/128" : "/32"))));
    if (op == CedarRelOp::Neq) return not_of(std::move(test));
    return test;
  }

  static bool same_entity(const CedarEntityRef& a, const CedarEntityRef& b) {
    return a.path == b.path && a.id == b.id;
  }

  static CedarRelOp mirrored(CedarRelOp op) {
    switch (op) {
      case CedarRelOp::Lt: return CedarRelOp::Gt;
      case CedarRelOp::Lte: return CedarRelOp::Gte;
      case CedarRelOp::Gt: return CedarRelOp::Lt;
      case CedarRelOp::Gte: return CedarRelOp::Lte;
      default: return op;
    }
  }

  static CompareOpAst compare_op(CedarRelOp op) {
    switch (op) {
      case CedarRelOp::Eq: return CompareOpAst::Eq;
      case CedarRelOp::Neq: return CompareOpAst::Ne;
      case CedarRelOp::Lt: return CompareOpAst::Lt;
      case CedarRelOp::Lte: return CompareOpAst::Le;
      case CedarRelOp::Gt: return CompareOpAst::Gt;
      case CedarRelOp::Gte: return CompareOpAst::Ge;
    }
    return CompareOpAst::Eq;
  }

  static bool evaluate(std::int64_t lhs, CedarRelOp op, std::int64_t rhs) {
    switch (op) {
      case CedarRelOp::Eq: return lhs == rhs;
      case CedarRelOp::Neq: return lhs != rhs;
      case CedarRelOp::Lt: return lhs < rhs;
      case CedarRelOp::Lte: return lhs <= rhs;
      case CedarRelOp::Gt: return lhs > rhs;
      case CedarRelOp::Gte: return lhs >= rhs;
    }
    return false;
  }

  std::size_t cloned_ = 0;
};

Result<std::vector<ExprAst>> principal_conditions(const CedarScopeConstraint& constraint,
                                                  std::string_view variable) {
  using C = CedarScopeConstraint;
  std::vector<ExprAst> out;
  auto member_of = [&](const CedarEntityRef& entity) { return membership(path_of({variable}), entity); };
  auto type_test = [&](const std::string& type_name) {
    return compare(path_of({variable, "type"}), CompareOpAst::Eq, literal(Json(type_name)));
  };
  if (const auto* eq = std::get_if<C::Eq>(&constraint.node)) {
    out.push_back(compare(path_of({variable}), CompareOpAst::Eq, literal(Json(eq->entity.id))));
  } else if (const auto* in = std::get_if<C::In>(&constraint.node)) {
    out.push_back(member_of(in->entity));
  } else if (const auto* is = std::get_if<C::Is>(&constraint.node)) {
    out.push_back(type_test(is->type_name));
  } else if (const auto* is_in = std::get_if<C::IsIn>(&constraint.node)) {
    out.push_back(type_test(is_in->type_name));
    out.push_back(member_of(is_in->entity));
  } else if (const auto* slot = std::get_if<C::Slot>(&constraint.node)) {
    return fail("Template slot '" + slot->slot + "' not supported");
  }
  return out;
}

std::vector<ExprAst> action_conditions(const CedarActionConstraint& constraint) {
  using C = CedarActionConstraint;
  auto equals = [](const CedarEntityRef& entity) {
    return compare(path_of({"action"}), CompareOpAst::Eq, literal(Json(entity.id)));
  };
  if (const auto* eq = std::get_if<C::Eq>(&constraint.node)) return {equals(eq->entity)};
  if (const auto* in = std::get_if<C::In>(&constraint.node)) return {equals(in->entity)};
  if (const auto* list = std::get_if<C::InList>(&constraint.node)) {
    if (list->entities.size() == 1) return {equals(list->entities[0])};
    ExprAst::Or any;
    for (const auto& entity : list->entities) any.operands.push_back(equals(entity));
    return {ExprAst{std::move(any)}};
  }
  return {};
}

// The rule name: the first `@id` annotation's value when it has a non-empty
// one (Lirn refuses empty rule names), else policy_{index}.
std::string rule_name(const CedarPolicy& policy, std::size_t index) {
  for (const auto& annotation : policy.annotations) {
    if (annotation.key != "id") continue;
    if (annotation.value && !annotation.value->empty()) return *annotation.value;
    break;
  }
  return "policy_" + std::to_string(index);
}

// The value of `expr` once `if true/false then … else …` has chosen its
// branch.
const CedarExpr& chosen_branch(const CedarExpr& expr) {
  const CedarExpr* e = &expr;
  while (const auto* ite = std::get_if<CedarExpr::IfThenElse>(&e->node)) {
    const auto* known = std::get_if<CedarExpr::Bool>(&ite->cond->node);
    if (!known) break;
    e = known->value ? &*ite->then_expr : &*ite->else_expr;
  }
  return *e;
}

// A clause whose value is a number, string, entity, set or record is a type
// error in Cedar, and a policy with an error never applies, whether the
// clause is `when` or `unless`.
bool clause_never_holds(const CedarCondition& clause) {
  const auto& node = chosen_branch(clause.expr).node;
  return std::holds_alternative<CedarExpr::Int>(node) || std::holds_alternative<CedarExpr::Str>(node) ||
         std::holds_alternative<CedarExpr::Entity>(node) || std::holds_alternative<CedarExpr::Set>(node) ||
         std::holds_alternative<CedarExpr::Record>(node);
}

Result<RuleAst> convert_policy(const CedarPolicy& policy, std::size_t index) {
  RuleAst rule;
  rule.name = rule_name(policy, index);
  rule.effect = policy.effect == CedarEffect::Permit ? EffectAst::Allow : EffectAst::Deny;
  std::vector<ExprAst> conditions;
  LIRN_TRY(auto principal, principal_conditions(policy.scope.principal, "principal"));
  for (auto& c : principal) conditions.push_back(std::move(c));
  for (auto& c : action_conditions(policy.scope.action)) conditions.push_back(std::move(c));
  LIRN_TRY(auto resource, principal_conditions(policy.scope.resource, "resource"));
  for (auto& c : resource) conditions.push_back(std::move(c));
  for (const auto& clause : policy.conditions) {
    if (clause_never_holds(clause)) {
      rule.body = bool_form(false);
      return rule;
    }
    LIRN_TRY(auto converted, convert_expr(clause.expr));
    conditions.push_back(clause.is_when ? std::move(converted) : not_of(std::move(converted)));
  }
  if (conditions.size() == 1) {
    rule.body = std::move(conditions[0]);
  } else if (conditions.size() > 1) {
    rule.body = ExprAst{ExprAst::And{std::move(conditions)}};
  }
  return rule;
}

Result<PathAst> extfun_argument_path(const CedarExpr& argument, std::string_view function) {
  if (std::holds_alternative<CedarExpr::Access>(argument.node) ||
      std::holds_alternative<CedarExpr::Var>(argument.node)) {
    return expr_to_path(argument);
  }
  if (const auto* str = std::get_if<CedarExpr::Str>(&argument.node)) {
    PathAst path;
    path.segments.push_back(field("@lit:" + str->value));
    return path;
  }
  return fail(std::string(function) + "() argument must be a path or string literal");
}

}  // namespace

std::string display_text(const ImportError& error) {
  if (error.line) return "ImportError at line " + std::to_string(*error.line) + ": " + error.message;
  return "ImportError: " + error.message;
}

tl::expected<ExprAst, ImportError> convert_expr(const CedarExpr& expr) {
  return Converter{}.convert(expr);
}

namespace {
// The operands of a chain, with parenthesised chains of the same operator
// spliced in; iterative, so nesting costs no stack.
template <typename Chain>
std::vector<const CedarExpr*> flatten(const CedarExpr& expr) {
  std::vector<const CedarExpr*> out;
  std::vector<const CedarExpr*> stack{&expr};
  while (!stack.empty()) {
    const CedarExpr* e = stack.back();
    stack.pop_back();
    if (const auto* chain = std::get_if<Chain>(&e->node)) {
      for (auto it = chain->operands.rbegin(); it != chain->operands.rend(); ++it) stack.push_back(&*it);
      continue;
    }
    out.push_back(e);
  }
  return out;
}
}  // namespace

std::vector<const CedarExpr*> flatten_and(const CedarExpr& expr) { return flatten<CedarExpr::And>(expr); }
std::vector<const CedarExpr*> flatten_or(const CedarExpr& expr) { return flatten<CedarExpr::Or>(expr); }

tl::expected<PathAst, ImportError> expr_to_path(const CedarExpr& expr) {
  if (const auto* var = std::get_if<CedarExpr::Var>(&expr.node)) {
    PathAst path;
    std::string_view rest = var->name;
    for (;;) {
      const auto dot = rest.find('.');
      path.segments.push_back(field(std::string(rest.substr(0, dot))));
      if (dot == std::string_view::npos) break;
      rest.remove_prefix(dot + 1);
    }
    return path;
  }
  if (const auto* access = std::get_if<CedarExpr::Access>(&expr.node)) {
    LIRN_TRY(auto path, expr_to_path(*access->expr));
    path.segments.push_back(field(access->attr));
    return path;
  }
  // `context["key"]` is `context.key`; a key Lirn cannot spell is refused
  // when the rule is written.
  if (const auto* index = std::get_if<CedarExpr::Index>(&expr.node)) {
    LIRN_TRY(auto path, expr_to_path(*index->expr));
    path.segments.push_back(field(index->key));
    return path;
  }
  if (const auto* entity = std::get_if<CedarExpr::Entity>(&expr.node)) {
    std::string joined;
    for (std::size_t i = 0; i < entity->ref.path.size(); ++i) {
      if (i > 0) joined += "::";
      joined += entity->ref.path[i];
    }
    return fail("Entity reference " + joined + "::\"" + entity->ref.id + "\" cannot be used as a path");
  }
  return fail("Cannot convert expression to path: " + debug_text(expr));
}

tl::expected<PatternAst, ImportError> expr_to_pattern(const CedarExpr& expr) {
  if (std::holds_alternative<CedarExpr::Var>(expr.node) || std::holds_alternative<CedarExpr::Access>(expr.node) ||
      std::holds_alternative<CedarExpr::Index>(expr.node)) {
    LIRN_TRY(auto path, expr_to_path(expr));
    return PatternAst{PatternAst::PathRef{std::move(path)}};
  }
  if (const auto* i = std::get_if<CedarExpr::Int>(&expr.node)) return literal(int_json(i->value));
  if (const auto* s = std::get_if<CedarExpr::Str>(&expr.node)) return literal(Json(s->value));
  if (const auto* b = std::get_if<CedarExpr::Bool>(&expr.node)) return literal(Json(b->value));
  if (const auto* entity = std::get_if<CedarExpr::Entity>(&expr.node)) {
    return literal(Json(entity->ref.id));
  }
  if (const auto* set = std::get_if<CedarExpr::Set>(&expr.node)) {
    PatternAst::Array array;
    for (const auto& element : set->elements) {
      LIRN_TRY(auto item, expr_to_pattern(element));
      array.items.push_back(std::move(item));
    }
    return PatternAst{std::move(array)};
  }
  if (const auto* record = std::get_if<CedarExpr::Record>(&expr.node)) {
    PatternAst::Object object;
    for (const auto& [key, value] : record->entries) {
      LIRN_TRY(auto item, expr_to_pattern(value));
      object.entries.emplace_back(key, std::move(item));
    }
    return PatternAst{std::move(object)};
  }
  return fail("Cannot convert expression to pattern: " + debug_text(expr));
}

namespace {
// Milliseconds of Cedar's duration text ("1d2h3m4s5ms", "-24h"): a number
// before each unit, the units in the order d, h, m, s, ms and each at most
// once. Nothing for other text, or for a value past 64 bits, which Cedar
// refuses when the policy runs.
std::optional<std::int64_t> duration_ms(std::string_view text) {
  static constexpr std::pair<std::string_view, std::int64_t> kUnits[] = {
      {"d", 86400000}, {"h", 3600000}, {"m", 60000}, {"s", 1000}, {"ms", 1}};
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t total = 0;
  std::size_t next_unit = 0;
  while (!text.empty()) {
    std::int64_t count = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
      if (__builtin_mul_overflow(count, 10, &count) || __builtin_add_overflow(count, text[digits] - '0', &count))
        return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    text.remove_prefix(digits);
    const std::size_t unit = text.starts_with("ms") ? 4 : text.starts_with("d") ? 0 : text.starts_with("h") ? 1
                             : text.starts_with("m") ? 2 : text.starts_with("s") ? 3 : 5;
    if (unit == 5 || unit < next_unit) return std::nullopt;
    text.remove_prefix(kUnits[unit].first.size());
    next_unit = unit + 1;
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(count, kUnits[unit].second, &ms) || __builtin_add_overflow(total, ms, &total))
      return std::nullopt;
  }
  return negative ? -total : total;
}

// `duration("1d2h").toHours()` and its siblings: the whole units of a
// constant duration, truncated as Cedar truncates them.
std::optional<std::int64_t> duration_method(const CedarExpr::MethodCall& call) {
  static constexpr std::pair<std::string_view, std::int64_t> kMethods[] = {
      {"toMilliseconds", 1}, {"toSeconds", 1000}, {"toMinutes", 60000}, {"toHours", 3600000}, {"toDays", 86400000}};
  const auto* receiver = std::get_if<CedarExpr::ExtFun>(&call.receiver->node);
  if (!call.args.empty() || !receiver || receiver->name != "duration" || receiver->args.size() != 1) return std::nullopt;
  const auto* text = std::get_if<CedarExpr::Str>(&receiver->args[0].node);
  if (!text) return std::nullopt;
  const auto ms = duration_ms(text->value);
  if (!ms) return std::nullopt;
  for (const auto& [method, unit] : kMethods) {
    if (call.method == method) return *ms / unit;
  }
  return std::nullopt;
}
}  // namespace

std::optional<std::int64_t> expr_to_i64(const CedarExpr& expr) {
  if (const auto* call = std::get_if<CedarExpr::MethodCall>(&expr.node)) return duration_method(*call);
  // Wrapping arithmetic through unsigned values, which is defined behaviour.
  auto wrap = [](std::uint64_t v) { return static_cast<std::int64_t>(v); };
  if (const auto* i = std::get_if<CedarExpr::Int>(&expr.node)) return i->value;
  if (const auto* neg = std::get_if<CedarExpr::Neg>(&expr.node)) {
    const auto v = expr_to_i64(*neg->operand);
    if (!v) return std::nullopt;
    return wrap(0 - static_cast<std::uint64_t>(*v));
  }
  if (const auto* add = std::get_if<CedarExpr::Add>(&expr.node)) {
    const auto l = expr_to_i64(*add->lhs);
    const auto r = expr_to_i64(*add->rhs);
    if (!l || !r) return std::nullopt;
    const auto ul = static_cast<std::uint64_t>(*l);
    const auto ur = static_cast<std::uint64_t>(*r);
    return wrap(add->op == CedarAddOp::Add ? ul + ur : ul - ur);
  }
  if (const auto* mul = std::get_if<CedarExpr::Mul>(&expr.node)) {
    const auto l = expr_to_i64(*mul->lhs);
    const auto r = expr_to_i64(*mul->rhs);
    if (!l || !r) return std::nullopt;
    return wrap(static_cast<std::uint64_t>(*l) * static_cast<std::uint64_t>(*r));
  }
  return std::nullopt;
}

namespace {
// The elements of a literal set, each a literal Lirn value.
Result<std::vector<PatternAst>> literal_values(const CedarExpr::Set& set, std::string_view method) {
  std::vector<PatternAst> values;
  for (const auto& element : set.elements) {
    LIRN_TRY(auto value, expr_to_pattern(element));
    if (!std::holds_alternative<PatternAst::Literal>(value.node)) {
      return fail(std::string(method) + "() on a set needs literals");
    }
    values.push_back(std::move(value));
  }
  return values;
}

// `forall item in <subset>: (item == a or item == b)`: the named set holds
// nothing outside the literal one (equalities rather than `item in [a, b]`,
// which the Lirn grammar does not read inside a quantifier).
Result<ExprAst> every_element_one_of(const CedarExpr& subset, const CedarExpr::Set& superset) {
  LIRN_TRY(auto path, expr_to_path(subset));
  LIRN_TRY(auto values, literal_values(superset, "containsAll"));
  if (values.empty()) return compare(std::move(path), CompareOpAst::Eq, PatternAst{PatternAst::Array{}});
  ExprAst::Or any;
  for (auto& value : values) any.operands.push_back(compare(path_of({"item"}), CompareOpAst::Eq, std::move(value)));
  ExprAst body = any.operands.size() == 1 ? std::move(any.operands.front()) : ExprAst{std::move(any)};
  return ExprAst{ExprAst::Forall{"item", std::move(path), std::move(body)}};
}
}  // namespace

namespace {
// Two written sets share an element when some pair of their elements is
// equal: `[ip("127.0.0.1"), ip("127.0.0.2")].containsAny([principal.addr])`
// is one equality per pair, each converted as `==` is. Small sets only: the
// pairs multiply.
constexpr std::size_t kMaxElementPairs = 64;

Result<ExprAst> some_pair_equal(const CedarExpr::Set& a, const CedarExpr::Set& b) {
  if (a.elements.size() * b.elements.size() > kMaxElementPairs) {
    return fail("containsAny() between two set literals of more than " + std::to_string(kMaxElementPairs) +
                " element pairs not supported");
  }
  ExprAst::Or any;
  for (const auto& x : a.elements) {
    for (const auto& y : b.elements) {
      LIRN_TRY(auto equal, convert_expr(CedarExpr{CedarExpr::Relation{Box<CedarExpr>(x), CedarRelOp::Eq, Box<CedarExpr>(y)}}));
      any.operands.push_back(std::move(equal));
    }
  }
  if (any.operands.size() == 1) return std::move(any.operands.front());
  return ExprAst{std::move(any)};
}

// The string of `function("text")`.
std::optional<std::string> literal_argument(const CedarExpr& expr, std::string_view function) {
  const auto* call = std::get_if<CedarExpr::ExtFun>(&expr.node);
  if (!call || call->name != function || call->args.size() != 1) return std::nullopt;
  const auto* text = std::get_if<CedarExpr::Str>(&call->args[0].node);
  if (!text) return std::nullopt;
  return text->value;
}

// Cedar's decimal text: an optional minus, digits, a point and one to four
// digits. Other text is an error when the policy runs, which no constant
// can stand for.
bool is_cedar_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const auto point = text.find('.');
  if (point == std::string_view::npos || point == 0) return false;
  const auto fraction = text.size() - point - 1;
  if (fraction < 1 || fraction > 4) return false;
  return std::all_of(text.begin(), text.end(), [&](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
         text.find('.', point + 1) == std::string_view::npos;
}

// A method of a constant IP address or decimal with constant arguments
// (`decimal("1.5").lessThan(decimal("2.0"))`) has a constant value, which
// Lirn's own operators compute. Nothing when the call is not of that kind.
std::optional<bool> constant_method(const CedarExpr::MethodCall& call) {
  const std::string& m = call.method;
  if (const auto address = literal_argument(*call.receiver, "ip")) {
    // Lirn's tests take one address; a range as receiver stays refused.
    if (address->find('/') != std::string::npos || !parse_ip_address(*address)) return std::nullopt;
    if (call.args.empty()) {
      if (m == "isIpv4") return is_ipv4(*address);
      if (m == "isIpv6") return is_ipv6(*address);
      if (m == "isLoopback") return is_loopback(*address);
      if (m == "isMulticast") return is_multicast(*address);
      return std::nullopt;
    }
    auto range = call.args.size() == 1 ? literal_argument(call.args[0], "ip") : std::nullopt;
    if (m != "isInRange" || !range || !parse_ip_address(range->substr(0, range->find('/')))) return std::nullopt;
    if (range->find('/') == std::string::npos) *range += range->find(':') == std::string::npos ? "/32" : "/128";
    return ip_in_range(*address, *range);
  }
  const auto value = literal_argument(*call.receiver, "decimal");
  const auto other = call.args.size() == 1 ? literal_argument(call.args[0], "decimal") : std::nullopt;
  if (!value || !other || !is_cedar_decimal(*value) || !is_cedar_decimal(*other)) return std::nullopt;
  std::optional<Ordering> ordering;
  if (m == "lessThan") ordering = Ordering::Lt;
  if (m == "lessThanOrEqual") ordering = Ordering::Le;
  if (m == "greaterThan") ordering = Ordering::Gt;
  if (m == "greaterThanOrEqual") ordering = Ordering::Ge;
  if (!ordering) return std::nullopt;
  return decimal_cmp(*ordering, Json(*value), Json(*other));
}
}  // namespace

tl::expected<ExprAst, ImportError> convert_method_call(const CedarExpr::MethodCall& call) {
  if (const auto constant = constant_method(call)) return bool_form(*constant);
  const std::string& m = call.method;
  const CedarExpr& receiver = *call.receiver;
  auto one_argument = [&]() -> tl::expected<void, ImportError> {
    if (call.args.size() != 1) return fail(m + "() expects exactly one argument");
    return {};
  };
  if (m == "contains") {
    if (auto ok = one_argument(); !ok) return tl::make_unexpected(ok.error());
    // `["a", "b"].contains(resource.kind)`: the path is one of the values.
    if (const auto* set = std::get_if<CedarExpr::Set>(&receiver.node)) {
      LIRN_TRY(auto path, expr_to_path(call.args[0]));
      std::vector<PatternAst> values;
      for (const auto& element : set->elements) {
        LIRN_TRY(auto value, expr_to_pattern(element));
        if (!std::holds_alternative<PatternAst::Literal>(value.node)) return fail("contains() on a set needs literals");
        values.push_back(std::move(value));
      }
      return ExprAst{ExprAst::InList{std::move(path), std::move(values)}};
    }
    LIRN_TRY(auto container, expr_to_path(receiver));
    LIRN_TRY(auto element, expr_to_pattern(call.args[0]));
    return ExprAst{ExprAst::In{std::move(container), std::move(element)}};
  }
  if (m == "isEmpty") {
    if (!call.args.empty()) return fail("isEmpty() expects no argument");
    LIRN_TRY(auto set, expr_to_path(receiver));
    return compare(std::move(set), CompareOpAst::Eq, PatternAst{PatternAst::Array{}});
  }
  if (m == "containsAll" || m == "containsAny") {
    if (auto ok = one_argument(); !ok) return tl::make_unexpected(ok.error());
    const auto* set = std::get_if<CedarExpr::Set>(&call.args[0].node);
    // Sharing an element is symmetric: `["a", "b"].containsAny(context.tags)`
    // is `context.tags containsAny ["a", "b"]`.
    if (!set && m == "containsAny" && std::holds_alternative<CedarExpr::Set>(receiver.node)) {
      CedarExpr::MethodCall swapped{Box<CedarExpr>(call.args[0]), m, {}};
      swapped.args.push_back(receiver);
      return convert_method_call(swapped);
    }
    // `[10, 20].containsAll(context.scores)`: every score is one of them.
    if (!set && std::holds_alternative<CedarExpr::Set>(receiver.node)) {
      return every_element_one_of(call.args[0], std::get<CedarExpr::Set>(receiver.node));
    }
    if (!set) return fail(m + "() argument must be a set literal");
    // Every set holds all of no elements and none of them: the answer does
    // not depend on the receiver, which may then be any set, a literal one
    // included (generated policies write `[...].containsAny([])`).
    if (set->elements.empty() && (std::holds_alternative<CedarExpr::Set>(receiver.node) || expr_to_path(receiver))) {
      return bool_form(m == "containsAll");
    }
    if (const auto* written = std::get_if<CedarExpr::Set>(&receiver.node); written && m == "containsAny") {
      return some_pair_equal(*written, *set);
    }
    LIRN_TRY(auto path, expr_to_path(receiver));
    // Written as a list of literals: `principal.roles containsAny ["a", "b"]`.
    PatternAst::Array values;
    for (const auto& element : set->elements) {
      LIRN_TRY(auto pattern, expr_to_pattern(element));
      if (!std::holds_alternative<PatternAst::Literal>(pattern.node)) return fail(m + "() elements must be literals");
      values.items.push_back(std::move(pattern));
    }
    return compare(std::move(path), m == "containsAll" ? CompareOpAst::ContainsAll : CompareOpAst::ContainsAny,
                   PatternAst{std::move(values)});
  }
  struct Unary {
    std::string_view name;
    CompareOpAst op;
  };
  static constexpr Unary kIpTests[] = {{"isIpv4", CompareOpAst::IsIpv4},
                                       {"isIpv6", CompareOpAst::IsIpv6},
                                       {"isLoopback", CompareOpAst::IsLoopback},
                                       {"isMulticast", CompareOpAst::IsMulticast}};
  for (const auto& test : kIpTests) {
    if (m != test.name) continue;
    LIRN_TRY(auto path, extfun_to_path(receiver, "ip"));
    return compare(std::move(path), test.op, PatternAst{PatternAst::Wildcard{}});
  }
  if (m == "isInRange") {
    if (auto ok = one_argument(); !ok) return tl::make_unexpected(ok.error());
    LIRN_TRY(auto path, extfun_to_path(receiver, "ip"));
    LIRN_TRY(auto range, extfun_to_literal(call.args[0], "ip"));
    return compare(std::move(path), CompareOpAst::IsInRange, literal(Json(std::move(range))));
  }
  static constexpr Unary kDecimal[] = {
      {"lessThan", CompareOpAst::DecimalLessThan},
      {"lessThanOrEqual", CompareOpAst::DecimalLessThanOrEqual},
      {"greaterThan", CompareOpAst::DecimalGreaterThan},
      {"greaterThanOrEqual", CompareOpAst::DecimalGreaterThanOrEqual}};
  for (const auto& test : kDecimal) {
    if (m != test.name) continue;
    if (auto ok = one_argument(); !ok) return tl::make_unexpected(ok.error());
    LIRN_TRY(auto path, extfun_to_path(receiver, "decimal"));
    LIRN_TRY(auto value, extfun_to_literal(call.args[0], "decimal"));
    return compare(std::move(path), test.op, literal(Json(std::move(value))));
  }
  return fail("Method call '." + m + "()' not supported");
}

tl::expected<PathAst, ImportError> extfun_to_path(const CedarExpr& expr, std::string_view function) {
  // An attribute that already holds an IP address or a decimal:
  // `context.src_ip.isInRange(...)` tests the attribute itself.
  if (std::holds_alternative<CedarExpr::Access>(expr.node) || std::holds_alternative<CedarExpr::Var>(expr.node)) {
    return expr_to_path(expr);
  }
  const auto* call = std::get_if<CedarExpr::ExtFun>(&expr.node);
  if (!call || call->name != function || call->args.size() != 1) {
    return fail("Expected " + std::string(function) + "() call, got " + debug_text(expr));
  }
  return extfun_argument_path(call->args[0], function);
}

tl::expected<std::string, ImportError> extfun_to_literal(const CedarExpr& expr,
                                                         std::string_view function) {
  const auto* call = std::get_if<CedarExpr::ExtFun>(&expr.node);
  if (!call || call->name != function || call->args.size() != 1) {
    return fail("Expected " + std::string(function) + "() call with string literal");
  }
  const auto* str = std::get_if<CedarExpr::Str>(&call->args[0].node);
  if (!str) return fail(std::string(function) + "() argument must be a string literal");
  return str->value;
}

tl::expected<Program, ImportError> from_cedar(std::string_view text) {
  auto policies = parse(text);
  if (!policies) {
    return tl::make_unexpected(ImportError{policies.error().message, policies.error().line});
  }
  return from_cedar(*policies);
}

tl::expected<Program, ImportError> from_cedar(const CedarPolicySet& policies) {
  Program program;
  program.rules.reserve(policies.policies.size());
  for (std::size_t i = 0; i < policies.policies.size(); ++i) {
    LIRN_TRY(auto rule, convert_policy(policies.policies[i], i));
    if (auto unwritable = detail::check_writable(rule)) return tl::make_unexpected(std::move(*unwritable));
    program.rules.push_back(std::move(rule));
  }
  return program;
}

std::optional<ImportError> conversion_error(const CedarPolicy& policy, std::size_t index) {
  auto rule = convert_policy(policy, index);
  if (!rule) return std::move(rule.error());
  return detail::check_writable(*rule);
}

tl::expected<std::string, ImportError> from_cedar_to_source(std::string_view text) {
  LIRN_TRY(auto program, from_cedar(text));
  std::string out;
  for (const auto& rule : program.rules) out += format_rule(rule);
  return out;
}

}  // namespace lirn::cedar
