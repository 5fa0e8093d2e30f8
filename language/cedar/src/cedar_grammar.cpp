// The Cedar policy grammar's record descriptions and its parse. Each record is
// described once (node kind, display name, fields); the shared engine of
// lirn/syntax/grammar/extract.hpp does the walking.
#include "lirn/cedar/cedar_grammar.hpp"

namespace lirn::grammar {

using namespace lirn::cedar_grammar;

// Specializes Describe for a sum type, with the type's own name as its only label. In this file
// each such type is followed by CEDAR_VARIANT lines that describe its alternatives.
#define CEDAR_ENUM(T) \
  template <>         \
  struct Describe<T> { static constexpr auto desc = enumeration<T>(#T); }
// The type name is used twice, as both node kind and display name. __VA_OPT__ inserts the comma
// only when field descriptions follow, so a record with no fields still expands to a valid call.
#define CEDAR_RECORD(T, ...) \
  template <>                \
  struct Describe<T> { static constexpr auto desc = structure<T>(#T, #T __VA_OPT__(, ) __VA_ARGS__); }
// For alternative V of E, the node kind joins the names with an underscore and the display name
// with " :: ". For example, CEDAR_VARIANT(Effect, Permit) yields "Effect_Permit" and "Effect ::
// Permit", and having no fields it gets no trailing comma.
#define CEDAR_VARIANT(E, V, ...)                                                                      \
  template <>                                                                                         \
  struct Describe<E::V> {                                                                             \
    static constexpr auto desc = structure<E::V>(#E "_" #V, #E " :: " #V __VA_OPT__(, ) __VA_ARGS__); \
  }

// Effect's alternatives carry no fields: which one was chosen is all they record.
CEDAR_ENUM(Effect);
CEDAR_VARIANT(Effect, Permit);
CEDAR_VARIANT(Effect, Forbid);

CEDAR_RECORD(AnnotationValue, field("value", &AnnotationValue::value));
CEDAR_RECORD(Annotation, field("key", &Annotation::key), field("value", &Annotation::value));
CEDAR_RECORD(EntityRef, field("type", &EntityRef::type), field("id", &EntityRef::id));

CEDAR_ENUM(ScopeTarget);
CEDAR_VARIANT(ScopeTarget, Entity, field("0", &ScopeTarget::Entity::entity));
CEDAR_VARIANT(ScopeTarget, Slot, field("0", &ScopeTarget::Slot::slot));

CEDAR_ENUM(ScopeConstraint);
// In variants, fields are named by digits rather than by member names. Here Eq, In and Is name
// "1", while IsIn names "1" and "3".
CEDAR_VARIANT(ScopeConstraint, Eq, field("1", &ScopeConstraint::Eq::target));
CEDAR_VARIANT(ScopeConstraint, In, field("1", &ScopeConstraint::In::target));
CEDAR_VARIANT(ScopeConstraint, Is, field("1", &ScopeConstraint::Is::type));
CEDAR_VARIANT(ScopeConstraint, IsIn, field("1", &ScopeConstraint::IsIn::type),
              field("3", &ScopeConstraint::IsIn::target));

CEDAR_ENUM(ActionConstraint);
CEDAR_VARIANT(ActionConstraint, Eq, field("1", &ActionConstraint::Eq::entity));
CEDAR_VARIANT(ActionConstraint, In, field("1", &ActionConstraint::In::entity));
// InList names only "2", for its whole list of entities.
CEDAR_VARIANT(ActionConstraint, InList, field("2", &ActionConstraint::InList::entities));

CEDAR_RECORD(PrincipalScope, field("constraint", &PrincipalScope::constraint));
CEDAR_RECORD(ActionScope, field("constraint", &ActionScope::constraint));
CEDAR_RECORD(ResourceScope, field("constraint", &ResourceScope::constraint));
CEDAR_RECORD(Scope, field("principal", &Scope::principal), field("action", &Scope::action),
             field("resource", &Scope::resource));

CEDAR_ENUM(RelOp);
CEDAR_VARIANT(RelOp, Eq);
CEDAR_VARIANT(RelOp, Neq);
CEDAR_VARIANT(RelOp, Lt);
CEDAR_VARIANT(RelOp, Lte);
CEDAR_VARIANT(RelOp, Gt);
CEDAR_VARIANT(RelOp, Gte);

CEDAR_RECORD(CallArgs, field("args", &CallArgs::args));
CEDAR_RECORD(RecordField, field("key", &RecordField::key), field("value", &RecordField::value));

CEDAR_ENUM(HasPath);
CEDAR_VARIANT(HasPath, Names, field("0", &HasPath::Names::path));
CEDAR_VARIANT(HasPath, Str, field("0", &HasPath::Str::text));

CEDAR_ENUM(Expr);
// Binary forms name "0" and "2" and leave "1" unnamed. Relation is the exception: it also names
// "1" for its operator.
CEDAR_VARIANT(Expr, Or, field("0", &Expr::Or::left), field("2", &Expr::Or::right));
CEDAR_VARIANT(Expr, And, field("0", &Expr::And::left), field("2", &Expr::And::right));
CEDAR_VARIANT(Expr, Relation, field("0", &Expr::Relation::left), field("1", &Expr::Relation::op),
              field("2", &Expr::Relation::right));
CEDAR_VARIANT(Expr, InExpr, field("0", &Expr::InExpr::left), field("2", &Expr::InExpr::right));
CEDAR_VARIANT(Expr, Has, field("0", &Expr::Has::object), field("2", &Expr::Has::attribute));
CEDAR_VARIANT(Expr, Like, field("0", &Expr::Like::object), field("2", &Expr::Like::pattern));
CEDAR_VARIANT(Expr, Is, field("0", &Expr::Is::object), field("2", &Expr::Is::type));
CEDAR_VARIANT(Expr, IsIn, field("0", &Expr::IsIn::object), field("2", &Expr::IsIn::type),
              field("4", &Expr::IsIn::group));
CEDAR_VARIANT(Expr, Add, field("0", &Expr::Add::left), field("2", &Expr::Add::right));
CEDAR_VARIANT(Expr, Sub, field("0", &Expr::Sub::left), field("2", &Expr::Sub::right));
CEDAR_VARIANT(Expr, Mul, field("0", &Expr::Mul::left), field("2", &Expr::Mul::right));
CEDAR_VARIANT(Expr, Not, field("1", &Expr::Not::operand));
CEDAR_VARIANT(Expr, Neg, field("1", &Expr::Neg::operand));
// `call` is an optional member, so the same alternative describes both a plain attribute access
// and a method call.
CEDAR_VARIANT(Expr, MemberAccess, field("0", &Expr::MemberAccess::object), field("2", &Expr::MemberAccess::name),
              field("3", &Expr::MemberAccess::call));
CEDAR_VARIANT(Expr, IndexAccess, field("0", &Expr::IndexAccess::object), field("2", &Expr::IndexAccess::key));
CEDAR_VARIANT(Expr, IfThenElse, field("1", &Expr::IfThenElse::condition),
              field("3", &Expr::IfThenElse::then_branch), field("5", &Expr::IfThenElse::else_branch));
CEDAR_VARIANT(Expr, Group, field("1", &Expr::Group::inner));
// The scope variables and boolean keywords are alternatives without fields.
CEDAR_VARIANT(Expr, Principal);
CEDAR_VARIANT(Expr, Action);
CEDAR_VARIANT(Expr, Resource);
CEDAR_VARIANT(Expr, Context);
CEDAR_VARIANT(Expr, True);
CEDAR_VARIANT(Expr, False);
CEDAR_VARIANT(Expr, IntLit, field("0", &Expr::IntLit::text));
CEDAR_VARIANT(Expr, StrLit, field("0", &Expr::StrLit::text));
CEDAR_VARIANT(Expr, Ident, field("0", &Expr::Ident::name));
CEDAR_VARIANT(Expr, Entity, field("0", &Expr::Entity::entity));
CEDAR_VARIANT(Expr, SetLit, field("1", &Expr::SetLit::items));
CEDAR_VARIANT(Expr, RecordLit, field("1", &Expr::RecordLit::fields));
CEDAR_VARIANT(Expr, FuncCall, field("0", &Expr::FuncCall::name), field("2", &Expr::FuncCall::args));

CEDAR_ENUM(Condition);
CEDAR_VARIANT(Condition, When, field("2", &Condition::When::body));
CEDAR_VARIANT(Condition, Unless, field("2", &Condition::Unless::body));

CEDAR_RECORD(Policy, field("annotations", &Policy::annotations), field("effect", &Policy::effect),
             field("scope", &Policy::scope), field("conditions", &Policy::conditions));

// Written out by hand because the root's node kind, "source_file", differs from its display name.
// CEDAR_RECORD always uses the type name for both.
template <>
struct Describe<PolicySet> {
  static constexpr auto desc = structure<PolicySet>("source_file", "PolicySet", field("policies", &PolicySet::policies));
};

#undef CEDAR_ENUM
#undef CEDAR_RECORD
#undef CEDAR_VARIANT

}  // namespace lirn::grammar

namespace lirn::cedar_grammar {

// Hands the Cedar grammar's language to the shared engine, which returns the records and the error
// list together.
grammar::TypedParse<PolicySet> parse_policy_set(std::string_view text) {
  return grammar::parse_typed<PolicySet>(tree_sitter_cedar(), text);
}

std::vector<grammar::GrammarError> syntax_errors(std::string_view text) {
  // Skips record extraction entirely, so the only work is the parse and, when needed, one walk for
  // errors.
  TSTree* tree = grammar::detail::parse_tree(tree_sitter_cedar(), text);
  // When no tree comes back, the result is an empty list, indistinguishable from text without
  // errors.
  if (tree == nullptr) return {};
  const TSNode root = ts_tree_root_node(tree);
  std::vector<grammar::GrammarError> errors;
  // The error walk runs only when the root reports an error, so error-free text costs no walk.
  if (ts_node_has_error(root)) errors = grammar::collect_syntax_errors(root);
  // The tree is deleted only after collection, since the root node is valid only while its tree
  // lives. The early return above has no tree to delete.
  grammar::detail::delete_tree(tree);
  return errors;
}

}  // namespace lirn::cedar_grammar
