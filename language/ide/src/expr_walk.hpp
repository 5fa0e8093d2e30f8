// One walk over a condition's records for every feature that reads them
// (the schema checks, the type guards, the name index, hover): which
// expressions hold further conditions and which paths an expression reads.
// Conditions nest as deep as the text does, so the walk keeps its own
// stack instead of recursing.
#pragma once

#include <type_traits>
#include <variant>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// Calls `fn` on each condition `expr` holds directly, in text order: the
// operands of `and` / `or`, the operand of `not`, a group's inside, the
// body of `all` / `any`.
template <typename Fn>
void for_each_subcondition(const grammar::Expr& expr, Fn&& fn) {
  using E = grammar::Expr;
  const auto owned = [&](const grammar::Owned<E>& child) {
    if (child.has_value()) fn(*child);
  };
  if (const auto* any = std::get_if<E::Or>(&expr.node)) {
    for (const auto& operand : any->operands) fn(operand);
  } else if (const auto* all = std::get_if<E::And>(&expr.node)) {
    for (const auto& operand : all->operands) fn(operand);
  } else if (const auto* negated = std::get_if<E::Not>(&expr.node)) {
    owned(negated->operand);
  } else if (const auto* group = std::get_if<E::Group>(&expr.node)) {
    owned(group->inner);
  } else if (const auto* forall = std::get_if<E::Forall>(&expr.node)) {
    owned(forall->body);
  } else if (const auto* exists = std::get_if<E::Exists>(&expr.node)) {
    owned(exists->body);
  }
}

// Visits `root` and, below each expression for which `visit` returns true,
// the conditions it holds: depth first, in text order.
template <typename Visit>
void walk_conditions(const grammar::Expr& root, Visit&& visit) {
  std::vector<const grammar::Expr*> stack{&root};
  std::vector<const grammar::Expr*> children;
  while (!stack.empty()) {
    const grammar::Expr* current = stack.back();
    stack.pop_back();
    if (!visit(*current)) continue;
    children.clear();
    for_each_subcondition(*current, [&](const grammar::Expr& child) { children.push_back(&child); });
    // Pushed last to first, so the first is visited first.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

// Calls `fn` on each path `expr` reads itself (not those of the conditions
// it holds), in text order, values that are paths included. For `p has f`
// that is `p` alone: `f` names a field to test, read by nobody.
template <typename Fn>
void for_each_path(const grammar::Expr& expr, Fn&& fn) {
  const auto pattern = [&](const grammar::Pattern& value) {
    if (const auto* ref = std::get_if<grammar::Pattern::PathRef>(&value.node)) fn(*ref->path);
  };
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        using E = grammar::Expr;
        if constexpr (std::is_same_v<T, E::Compare>) {
          fn(e.path);
          pattern(e.pattern);
        } else if constexpr (std::is_same_v<T, E::InExpr>) {
          pattern(e.element);
          fn(e.container);
        } else if constexpr (std::is_same_v<T, E::PathIn>) {
          fn(e.element);
          fn(*e.container);
        } else if constexpr (std::is_same_v<T, E::InList>) {
          fn(e.path);
          for (const auto& item : e.values) pattern(item.value);
        } else if constexpr (std::is_same_v<T, E::Forall> || std::is_same_v<T, E::Exists> ||
                             std::is_same_v<T, E::IsType> || std::is_same_v<T, E::Has> ||
                             std::is_same_v<T, E::HasPrefix> || std::is_same_v<T, E::Like> ||
                             std::is_same_v<T, E::Ref>) {
          fn(e.path);
        }
      },
      expr.node);
}

}  // namespace lirn
