// Syntax tree of a Cedar policy file as the hand-written Cedar parser builds
// it. Plain owning values (children through Box), read by the conversion to
// Lirn and by the Cedar editor features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/util/box.hpp"

namespace lirn::cedar {

// The bytes of the text a piece of syntax covers, `end` exclusive: where the
// editor features place it.
struct CedarSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  friend bool operator==(const CedarSpan&, const CedarSpan&) = default;
};

// `Ns::User::"alice"`: path {"Ns", "User"}, id "alice".
struct CedarEntityRef {
  std::vector<std::string> path;  // at least one segment
  std::string id;
};

enum class CedarRelOp { Eq, Neq, Lt, Lte, Gt, Gte };
enum class CedarAddOp { Add, Sub };

struct CedarExpr {
  struct IfThenElse {
    Box<CedarExpr> cond;
    Box<CedarExpr> then_expr;
    Box<CedarExpr> else_expr;
  };
  // `a || b || c` is one node with every operand: a written chain is flat,
  // so its length costs no depth (only parentheses nest one in another).
  struct Or {
    std::vector<CedarExpr> operands;  // at least two
  };
  struct And {
    std::vector<CedarExpr> operands;  // at least two
  };
  struct Relation {
    Box<CedarExpr> lhs;
    CedarRelOp op;
    Box<CedarExpr> rhs;
  };
  struct InExpr {
    Box<CedarExpr> lhs;
    Box<CedarExpr> rhs;
  };
  // `e has a.b.c`: attrs {"a", "b", "c"}; `e has "x y"`: attrs {"x y"}.
  struct Has {
    Box<CedarExpr> expr;
    std::vector<std::string> attrs;  // at least one
  };
  struct Like {
    Box<CedarExpr> expr;
    std::string pattern;
    // Some `*` in `pattern` was written `\*` and matches only a star. Lirn's
    // `like` has no such escape, so the conversion refuses these patterns.
    bool escaped_star = false;
  };
  struct Is {
    Box<CedarExpr> expr;
    std::string type_name;  // segments joined by "::"
    std::optional<Box<CedarExpr>> in_expr;
  };
  struct Add {
    Box<CedarExpr> lhs;
    CedarAddOp op;
    Box<CedarExpr> rhs;
  };
  struct Mul {
    Box<CedarExpr> lhs;
    Box<CedarExpr> rhs;
  };
  struct Not {
    Box<CedarExpr> operand;
  };
  struct Neg {
    Box<CedarExpr> operand;
  };
  struct Access {
    Box<CedarExpr> expr;
    std::string attr;
  };
  struct MethodCall {
    Box<CedarExpr> receiver;
    std::string method;
    std::vector<CedarExpr> args;
  };
  struct Index {
    Box<CedarExpr> expr;
    std::string key;
  };
  struct Var {
    std::string name;
  };
  struct Int {
    std::int64_t value;
  };
  struct Str {
    std::string value;
  };
  struct Bool {
    bool value;
  };
  struct Entity {
    CedarEntityRef ref;
  };
  struct ExtFun {
    std::string name;  // segments joined by "::"
    std::vector<CedarExpr> args;
  };
  struct Set {
    std::vector<CedarExpr> elements;
  };
  struct Record {
    std::vector<std::pair<std::string, CedarExpr>> entries;  // source order
  };

  std::variant<IfThenElse, Or, And, Relation, InExpr, Has, Like, Is, Add, Mul, Not, Neg, Access,
               MethodCall, Index, Var, Int, Str, Bool, Entity, ExtFun, Set, Record>
      node;
};

struct CedarAnnotation {
  std::string key;
  std::optional<std::string> value;
  CedarSpan span;        // from `@` to the closing parenthesis
  CedarSpan value_span;  // the value's string token, quotes included (empty without a value)
};

enum class CedarEffect { Permit, Forbid };

// Constraint on `principal` or `resource` in a policy head.
struct CedarScopeConstraint {
  struct Any {};
  struct Eq {
    CedarEntityRef entity;
  };
  struct In {
    CedarEntityRef entity;
  };
  struct Is {
    std::string type_name;
  };
  struct IsIn {
    std::string type_name;
    CedarEntityRef entity;
  };
  struct Slot {
    std::string slot;  // "?principal" or "?resource"
  };
  std::variant<Any, Eq, In, Is, IsIn, Slot> node;
};

struct CedarActionConstraint {
  struct Any {};
  struct Eq {
    CedarEntityRef entity;
  };
  struct In {
    CedarEntityRef entity;
  };
  struct InList {
    std::vector<CedarEntityRef> entities;
  };
  std::variant<Any, Eq, In, InList> node;
};

struct CedarScope {
  CedarScopeConstraint principal;
  CedarActionConstraint action;
  CedarScopeConstraint resource;
};

struct CedarCondition {
  bool is_when = true;  // false for `unless`
  CedarExpr expr;
};

struct CedarPolicy {
  std::vector<CedarAnnotation> annotations;
  CedarEffect effect = CedarEffect::Permit;
  CedarScope scope;
  std::vector<CedarCondition> conditions;
  CedarSpan span;         // the whole policy, annotations and `;` included
  CedarSpan effect_span;  // the `permit` or `forbid` keyword
};

struct CedarPolicySet {
  std::vector<CedarPolicy> policies;
};

}  // namespace lirn::cedar
