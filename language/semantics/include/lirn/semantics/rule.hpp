// The compiled rule model (policy, rules, condition trees) and its
// evaluation against a JSON request, including the deny-overrides decision.
// A Policy is built once by the compiler and only read afterwards; every
// function here is pure, so any number of evaluations may share one Policy.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/semantics/path.hpp"
#include "lirn/semantics/pattern.hpp"
#include "lirn/semantics/type_registry.hpp"
#include "lirn/util/box.hpp"

namespace lirn {

enum class Effect { Allow, Deny };

// "Allow" / "Deny", as test messages print them.
std::string_view debug_text(Effect effect);

enum class ConditionOp {
  Eq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  In,
  Forall,
  Exists,
  Has,
  Like,
  ContainsAll,
  ContainsAny,
  IsInRange,
  IsIpv4,
  IsIpv6,
  IsLoopback,
  IsMulticast,
  DecimalLessThan,
  DecimalLessThanOrEqual,
  DecimalGreaterThan,
  DecimalGreaterThanOrEqual,
};

// "==", "in", "forall", "lessThan", ...: the operator as source text shows it.
std::string_view debug_text(ConditionOp op);

struct ConditionExpr;

// `forall VARIABLE in PATH: BODY` / `exists ...`.
struct QuantifierInfo {
  std::string variable;
  Path path;  // the collection
  Box<ConditionExpr> body;
  bool is_forall = true;
};

// One primitive test: the value at `path` against `pattern` under `op`.
// Quantifier conditions carry an empty path, a nameless wildcard and the
// quantifier; only the quantifier is used to decide them.
struct Condition {
  Path path;
  std::optional<QuantifierInfo> quantifier;
  Pattern pattern;
  ConditionOp op = ConditionOp::Eq;
};

struct ConditionExpr {
  struct And {
    std::vector<ConditionExpr> operands;
  };
  struct Or {
    std::vector<ConditionExpr> operands;
  };
  struct Not {
    Box<ConditionExpr> operand;
  };
  // The value at `path` (looked up without bindings) has the declared shape.
  struct IsType {
    Path path;
    TypeShape shape;
  };
  std::variant<Condition, And, Or, Not, IsType> node;
};

struct Rule {
  std::string name;
  Effect effect = Effect::Allow;
  std::optional<ConditionExpr> condition;  // absent: the rule always applies
};

struct Policy {
  std::vector<Rule> rules;  // source order; equal names all kept
};

// Condition trees ------------------------------------------------------------

// The shapes of the request values that `is` checks have looked at. Running
// many rules against one request with one cache fingerprints each checked
// value once instead of once per check. A cache serves one request, which
// must outlive it unchanged.
class ShapeCache {
 public:
  const TypeShape& shape_of(const Json& value);

 private:
  std::unordered_map<const Json*, TypeShape> shapes_;
};

// The tree with no quantifier variables in scope.
bool evaluate(const ConditionExpr& tree, const Json& request);
bool evaluate(const ConditionExpr& tree, const Json& request, ShapeCache& shapes);
bool evaluate_with_bindings(const ConditionExpr& tree, const Json& request,
                            const Bindings& bindings);

// One condition: a quantifier walks its collection, anything else is
// evaluate_simple.
bool evaluate_with_bindings(const Condition& condition, const Json& request,
                            const Bindings& bindings);

// A condition without quantifier: looks the path up (absent is false) and
// applies the operator; a path-reference pattern is looked up too.
bool evaluate_simple(const Condition& condition, const Json& request, const Bindings& bindings);

// The operator applied to a found value and a pattern (never a quantifier).
bool dispatch_op(ConditionOp op, const Json& value, const Pattern& pattern);

// Decision ------------------------------------------------------------------

// True when the rule has no condition or its condition holds for the request.
bool applies(const Rule& rule, const Json& request);
bool applies(const Rule& rule, const Json& request, ShapeCache& shapes);

// Deny overrides: any applying deny rule denies; otherwise any applying allow
// rule allows; otherwise (no rules included) deny.
Effect decide(const Policy& policy, const Json& request);
Effect decide(const Policy& policy, const Json& request, ShapeCache& shapes);

// Debugging -----------------------------------------------------------------

// A one-line rendering of a tree, e.g.
// `and(principal.role == "admin", not(resource.tags in ["x"]))`.
std::string debug_text(const ConditionExpr& tree);
std::string debug_text(const Pattern& pattern);

}  // namespace lirn
