// Evaluation of compiled condition trees and the deny-overrides decision.
// Recursion follows the condition tree only, whose depth the compiler bounds;
// request values are never walked recursively here (equality, matching and
// shapes are the value operators' business and bounded there), and found
// values are borrowed, never copied.
#include "lirn/semantics/rule.hpp"

#include <algorithm>
#include <string>
#include <variant>

#include "lirn/syntax/json/equality.hpp"
#include "lirn/semantics/operators.hpp"
#include "lirn/util/overloaded.hpp"

namespace lirn {
namespace {

// One shared empty map, so the returned reference stays valid across calls and no empty Bindings
// is built per evaluation.
const Bindings& no_bindings() {
  static const Bindings empty;
  return empty;
}

// False for a non-array, so In between two scalars fails here.
bool holds_equal(const Json& array, const Json& value) {
  return array.is_array() && std::any_of(array.begin(), array.end(), [&](const Json& element) {
           return json_equal(element, value);
         });
}

// Non-string values fail every address test; an operator that is not an address test also gives
// false.
bool address_predicate(ConditionOp op, const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  switch (op) {
    case ConditionOp::IsIpv4: return is_ipv4(text);
    case ConditionOp::IsIpv6: return is_ipv6(text);
    case ConditionOp::IsLoopback: return is_loopback(text);
    case ConditionOp::IsMulticast: return is_multicast(text);
    default: return false;
  }
}

// Plain and decimal forms map to one ordering; the default yields Ge, covering Ge and
// DecimalGreaterThanOrEqual, so callers pass only ordering operators.
Ordering ordering_of(ConditionOp op) {
  switch (op) {
    case ConditionOp::Lt:
    case ConditionOp::DecimalLessThan: return Ordering::Lt;
    case ConditionOp::Le:
    case ConditionOp::DecimalLessThanOrEqual: return Ordering::Le;
    case ConditionOp::Gt:
    case ConditionOp::DecimalGreaterThan: return Ordering::Gt;
    default: return Ordering::Ge;
  }
}

// The operator against a literal JSON value. Used for literal patterns and,
// without copying, for the value a path-reference pattern found.
bool dispatch_literal(ConditionOp op, const Json& value, const Json& literal) {
  switch (op) {
    // Besides JSON equality, a string equals an object carrying it as its id: "u1" Eq {"id":"u1"}
    // holds.
    case ConditionOp::Eq: return json_equal(value, literal) || entity_id_matches(value, literal);
    // Ne is exactly the negation of Eq, entity-id matching included.
    case ConditionOp::Ne: return !dispatch_literal(ConditionOp::Eq, value, literal);
    case ConditionOp::Lt:
    case ConditionOp::Gt:
    case ConditionOp::Le:
    case ConditionOp::Ge: return compare_numbers(ordering_of(op), value, literal);
    case ConditionOp::In:
      // A literal array lists the accepted values; any other literal must be
      // an element of the found array.
      if (literal.is_array()) return holds_equal(literal, value);
      // Value ["x","y"] with literal "y" holds here; value "b" with literal ["a","b"] took the
      // branch above.
      return holds_equal(value, literal);
    // Only a value the path found gets here, so presence is already proven.
    case ConditionOp::Has: return true;
    case ConditionOp::Like:
      return value.is_string() && literal.is_string() &&
             glob_match(value.get_ref<const std::string&>(), literal.get_ref<const std::string&>());
    // An empty literal list makes ContainsAll true for any array value and ContainsAny false, by
    // all_of and any_of on an empty range.
    case ConditionOp::ContainsAll:
      return value.is_array() && literal.is_array() &&
             std::all_of(literal.begin(), literal.end(),
                         [&](const Json& wanted) { return holds_equal(value, wanted); });
    case ConditionOp::ContainsAny:
      return value.is_array() && literal.is_array() &&
             std::any_of(literal.begin(), literal.end(),
                         [&](const Json& wanted) { return holds_equal(value, wanted); });
    case ConditionOp::IsInRange:
      return value.is_string() && literal.is_string() &&
             ip_in_range(value.get_ref<const std::string&>(), literal.get_ref<const std::string&>());
    case ConditionOp::IsIpv4:
    case ConditionOp::IsIpv6:
    case ConditionOp::IsLoopback:
    case ConditionOp::IsMulticast: return address_predicate(op, value);
    case ConditionOp::DecimalLessThan:
    case ConditionOp::DecimalLessThanOrEqual:
    case ConditionOp::DecimalGreaterThan:
    case ConditionOp::DecimalGreaterThanOrEqual: return decimal_cmp(ordering_of(op), value, literal);
    case ConditionOp::Forall:
    case ConditionOp::Exists: return false;  // decided by the quantifier, never here
  }
  return false;
}

bool evaluate_tree(const ConditionExpr& tree, const Json& request, const Bindings& bindings,
                   ShapeCache* shapes);

// A missing or non-array collection makes both quantifiers false; an empty array makes Forall true
// and Exists false, through the final return.
bool evaluate_quantifier(const QuantifierInfo& q, const Json& request, const Bindings& bindings,
                         ShapeCache* shapes) {
  const Json* collection = q.path.resolve_with_bindings(request, bindings);
  if (collection == nullptr || !collection->is_array()) return false;
  // One copy of the outer bindings per quantifier; the variable is rebound to
  // each element in turn, shadowing an outer binding of the same name.
  Bindings inner = bindings;
  // The slot found once is reused for every element, so the map is not searched per element; each
  // element pointer is borrowed from the request.
  auto slot = inner.insert_or_assign(q.variable, nullptr).first;
  for (const Json& element : *collection) {
    slot->second = &element;
    const bool holds = evaluate_tree(*q.body, request, inner, shapes);
    // Forall stops at the first element that fails, Exists at the first that holds.
    if (q.is_forall && !holds) return false;
    if (!q.is_forall && holds) return true;
  }
  return q.is_forall;
}

// With a cache, each distinct value address is fingerprinted once per ShapeCache; without one,
// every check fingerprints the value again.
bool is_type_holds(const ConditionExpr::IsType& check, const Json& request, ShapeCache* shapes) {
  // Looked up from the request root: quantifier variables are not visible here.
  const Json* value = check.path.resolve(request);
  if (value == nullptr) return false;
  if (shapes != nullptr) return conforms_to(shapes->shape_of(*value), check.shape);
  return conforms_to(fingerprint_value_recursive(*value), check.shape);
}

bool evaluate_condition(const Condition& condition, const Json& request, const Bindings& bindings,
                        ShapeCache* shapes) {
  if (condition.quantifier)
    return evaluate_quantifier(*condition.quantifier, request, bindings, shapes);
  return evaluate_simple(condition, request, bindings);
}

bool evaluate_tree(const ConditionExpr& tree, const Json& request, const Bindings& bindings,
                   ShapeCache* shapes) {
  const auto holds = [&](const ConditionExpr& operand) {
    return evaluate_tree(operand, request, bindings, shapes);
  };
  return std::visit(
      Overloaded{
          [&](const Condition& c) { return evaluate_condition(c, request, bindings, shapes); },
          [&](const ConditionExpr::And& e) {
            // all_of and any_of stop early; an empty And holds and an empty Or does not.
            return std::all_of(e.operands.begin(), e.operands.end(), holds);
          },
          [&](const ConditionExpr::Or& e) {
            return std::any_of(e.operands.begin(), e.operands.end(), holds);
          },
          [&](const ConditionExpr::Not& e) { return !holds(*e.operand); },
          [&](const ConditionExpr::IsType& e) { return is_type_holds(e, request, shapes); },
      },
      tree.node);
}

// Deny overrides: the first applying Deny returns at once; otherwise Allow needs an applying Allow
// rule, so a policy with no rules, or none that apply, denies. A rule without a condition always
// applies.
Effect decide_with(const Policy& policy, const Json& request, ShapeCache* shapes) {
  bool allowed = false;
  for (const Rule& rule : policy.rules) {
    // Once allowed, only Deny rules can change the result, so remaining Allow conditions are not
    // evaluated.
    if (rule.effect == Effect::Allow && allowed) continue;  // cannot change the outcome
    if (rule.condition && !evaluate_tree(*rule.condition, request, no_bindings(), shapes)) continue;
    if (rule.effect == Effect::Deny) return Effect::Deny;
    allowed = true;
  }
  return allowed ? Effect::Allow : Effect::Deny;
}

}  // namespace

// Entries are keyed by the value's address, so they stay meaningful only while that value lives at
// the same place, unchanged.
const TypeShape& ShapeCache::shape_of(const Json& value) {
  auto found = shapes_.find(&value);
  if (found == shapes_.end())
    found = shapes_.emplace(&value, fingerprint_value_recursive(value)).first;
  return found->second;
}

std::string_view debug_text(Effect effect) { return effect == Effect::Allow ? "Allow" : "Deny"; }

// No ShapeCache: IsType checks fingerprint values afresh each time.
bool evaluate(const ConditionExpr& tree, const Json& request) {
  return evaluate_tree(tree, request, no_bindings(), nullptr);
}

bool evaluate(const ConditionExpr& tree, const Json& request, ShapeCache& shapes) {
  return evaluate_tree(tree, request, no_bindings(), &shapes);
}

bool evaluate_with_bindings(const ConditionExpr& tree, const Json& request,
                            const Bindings& bindings) {
  return evaluate_tree(tree, request, bindings, nullptr);
}

bool evaluate_with_bindings(const Condition& condition, const Json& request,
                            const Bindings& bindings) {
  return evaluate_condition(condition, request, bindings, nullptr);
}

bool evaluate_simple(const Condition& condition, const Json& request, const Bindings& bindings) {
  const Json* value = condition.path.resolve_with_bindings(request, bindings);
  if (value == nullptr) return false;  // a missing value is neither equal nor unequal
  // A path-reference pattern compares against the value found at its own path, resolved with the
  // same bindings; any other pattern goes to dispatch_op.
  const auto* ref = std::get_if<Pattern::PathRef>(&condition.pattern.node);
  if (ref == nullptr) return dispatch_op(condition.op, *value, condition.pattern);
  const Json* other = ref->path.resolve_with_bindings(request, bindings);
  // A missing referenced value fails every operator, Ne included.
  if (other == nullptr) return false;
  // A found "b" against a referenced ["a","b"] holds, as does ["a","b"] against "b", or two equal
  // values.
  if (condition.op == ConditionOp::In) {
    // Membership either way round, or plain equality.
    return holds_equal(*value, *other) || holds_equal(*other, *value) || json_equal(*value, *other);
  }
  return dispatch_literal(condition.op, *value, *other);
}

// `containsAll` / `containsAny` against a written list (`["a", "b"]` reads
// as an array pattern, not a literal): every / some item of the list must
// match an element of the value.
static bool contains_items(ConditionOp op, const Json& value, const Pattern& pattern) {
  const auto* list = std::get_if<Pattern::Array>(&pattern.node);
  // A non-array pattern or value fails; each list item is matched structurally, so it may itself
  // be a nested object or array pattern.
  if (list == nullptr || !value.is_array()) return false;
  const auto held = [&](const Pattern& item) {
    return std::any_of(value.begin(), value.end(),
                       [&](const Json& element) { return match_ref_inner(element, item); });
  };
  return op == ConditionOp::ContainsAll ? std::all_of(list->items.begin(), list->items.end(), held)
                                        : std::any_of(list->items.begin(), list->items.end(), held);
}

// Literal patterns go to dispatch_literal; structural patterns support only the operators below,
// matched through match_ref_inner.
bool dispatch_op(ConditionOp op, const Json& value, const Pattern& pattern) {
  if (const auto* lit = std::get_if<Pattern::Literal>(&pattern.node)) {
    return dispatch_literal(op, value, lit->value);
  }
  switch (op) {
    case ConditionOp::Eq: return match_ref_inner(value, pattern);
    case ConditionOp::Ne: return !match_ref_inner(value, pattern);
    case ConditionOp::In:
      // Holds when any element of the found array matches the pattern; a non-array value fails.
      return value.is_array() && std::any_of(value.begin(), value.end(), [&](const Json& element) {
               return match_ref_inner(element, pattern);
             });
    case ConditionOp::Has: return true;
    case ConditionOp::IsIpv4:
    case ConditionOp::IsIpv6:
    case ConditionOp::IsLoopback:
    case ConditionOp::IsMulticast: return address_predicate(op, value);
    case ConditionOp::ContainsAll:
    case ConditionOp::ContainsAny: return contains_items(op, value, pattern);
    default: return false;  // every other operator needs a literal
  }
}

// A rule without a condition applies to every request.
bool applies(const Rule& rule, const Json& request) {
  return !rule.condition || evaluate(*rule.condition, request);
}

bool applies(const Rule& rule, const Json& request, ShapeCache& shapes) {
  return !rule.condition || evaluate(*rule.condition, request, shapes);
}

Effect decide(const Policy& policy, const Json& request) {
  return decide_with(policy, request, nullptr);
}

Effect decide(const Policy& policy, const Json& request, ShapeCache& shapes) {
  return decide_with(policy, request, &shapes);
}

}  // namespace lirn
