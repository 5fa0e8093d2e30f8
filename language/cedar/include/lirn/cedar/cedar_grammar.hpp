// Typed records of the generated Cedar policy grammar (`PolicySet`), one per
// grammar rule, and the grammar parse that fills them and collects syntax
// errors. The editor reads only the error list; the records document the
// grammar's shape. Pure functions over plain values, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/grammar/extract.hpp"

extern "C" const TSLanguage* tree_sitter_cedar(void);

namespace lirn::cedar_grammar {

using grammar::Owned;

struct Expr;

struct Effect {
  struct Permit {};
  struct Forbid {};
  std::variant<Permit, Forbid> node;
};

struct AnnotationValue {
  std::string value;  // the string token, quotes and escapes as written
};

struct Annotation {
  std::string key;
  std::optional<AnnotationValue> value;
};

struct EntityRef {
  std::string type;  // `Ns::User`, as written (comments between the parts included)
  std::string id;    // the string token as written
};

// What `==` or `in` compares a scope variable with.
struct ScopeTarget {
  struct Entity {
    EntityRef entity;
  };
  struct Slot {
    std::string slot;  // `?principal` or `?resource`
  };
  std::variant<Entity, Slot> node;
};

struct ScopeConstraint {
  struct Eq {
    ScopeTarget target;
  };
  struct In {
    ScopeTarget target;
  };
  struct Is {
    std::string type;
  };
  struct IsIn {
    std::string type;
    ScopeTarget target;
  };
  std::variant<Eq, In, Is, IsIn> node;
};

struct ActionConstraint {
  struct Eq {
    EntityRef entity;
  };
  struct In {
    EntityRef entity;
  };
  struct InList {
    std::vector<EntityRef> entities;
  };
  std::variant<Eq, In, InList> node;
};

struct PrincipalScope {
  std::optional<ScopeConstraint> constraint;
};

struct ActionScope {
  std::optional<ActionConstraint> constraint;
};

struct ResourceScope {
  std::optional<ScopeConstraint> constraint;
};

struct Scope {
  PrincipalScope principal;
  ActionScope action;
  ResourceScope resource;
};

struct RelOp {
  struct Eq {};
  struct Neq {};
  struct Lt {};
  struct Lte {};
  struct Gt {};
  struct Gte {};
  std::variant<Eq, Neq, Lt, Lte, Gt, Gte> node;
};

struct CallArgs {
  std::vector<Expr> args;
};

struct RecordField {
  std::string key;  // an identifier or a string token as written
  Owned<Expr> value;
};

// The attribute tested by `has`: a name or dotted path as written, or a
// string token as written.
struct HasPath {
  struct Names {
    std::string path;
  };
  struct Str {
    std::string text;
  };
  std::variant<Names, Str> node;
};

struct Expr {
  struct Or {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct And {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Relation {
    Owned<Expr> left;
    RelOp op;
    Owned<Expr> right;
  };
  struct InExpr {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Has {
    Owned<Expr> object;
    HasPath attribute;
  };
  struct Like {
    Owned<Expr> object;
    std::string pattern;  // the string token as written
  };
  struct Is {
    Owned<Expr> object;
    std::string type;
  };
  struct IsIn {
    Owned<Expr> object;
    std::string type;
    Owned<Expr> group;
  };
  struct Add {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Sub {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Mul {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Not {
    Owned<Expr> operand;
  };
  struct Neg {
    Owned<Expr> operand;
  };
  struct MemberAccess {
    Owned<Expr> object;
    std::string name;
    std::optional<CallArgs> call;  // present for a method call
  };
  struct IndexAccess {
    Owned<Expr> object;
    std::string key;  // the string token as written
  };
  struct IfThenElse {
    Owned<Expr> condition;
    Owned<Expr> then_branch;
    Owned<Expr> else_branch;
  };
  struct Group {
    Owned<Expr> inner;
  };
  struct Principal {};
  struct Action {};
  struct Resource {};
  struct Context {};
  struct True {};
  struct False {};
  struct IntLit {
    std::string text;  // as written, minus sign included; no feature reads the value
  };
  struct StrLit {
    std::string text;  // the string token as written
  };
  struct Ident {
    std::string name;
  };
  struct Entity {
    EntityRef entity;
  };
  struct SetLit {
    std::vector<Expr> items;
  };
  struct RecordLit {
    std::vector<RecordField> fields;
  };
  struct FuncCall {
    std::string name;  // `ip` or `Ns::f` as written
    std::vector<Expr> args;
  };
  std::variant<Or, And, Relation, InExpr, Has, Like, Is, IsIn, Add, Sub, Mul, Not, Neg, MemberAccess,
               IndexAccess, IfThenElse, Group, Principal, Action, Resource, Context, True, False, IntLit,
               StrLit, Ident, Entity, SetLit, RecordLit, FuncCall>
      node;
};

struct Condition {
  struct When {
    Expr body;
  };
  struct Unless {
    Expr body;
  };
  std::variant<When, Unless> node;
};

struct Policy {
  std::vector<Annotation> annotations;
  Effect effect;
  Scope scope;
  std::vector<Condition> conditions;
};

// The root record (grammar rule `source_file`).
struct PolicySet {
  std::vector<Policy> policies;
};

// Parses a whole Cedar policy text with the grammar. `value` is present when
// every record could be built; `errors` holds the syntax errors in tree order
// followed by any extraction error.
grammar::TypedParse<PolicySet> parse_policy_set(std::string_view text);

// Only the syntax errors of the same parse, without building records: what
// the editor shows, and cheap for a chain of a hundred thousand `||` whose
// records would nest too deep to build.
std::vector<grammar::GrammarError> syntax_errors(std::string_view text);

}  // namespace lirn::cedar_grammar
