// Syntax tree to compiled rules. The walk over a condition is recursive, but
// its depth is bounded: the parser limits one expression's nesting, and the
// depth counted here (which also grows with each inlined assertion) stops at
// kMaxConditionDepth.
#include "lirn/semantics/compiler.hpp"

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/syntax/parser.hpp"
#include "lirn/util/overloaded.hpp"

namespace lirn {
namespace {

using ExprResult = tl::expected<ConditionExpr, ParseError>;

// Compile errors carry no token and no position.
ParseError compile_error(std::string message) {
  ParseError error;
  error.message = std::move(message);
  return error;
}

// Maps the comparison operators one to one; In, Forall, Exists and Has reach ConditionOp through
// their own expression kinds, and Like through its own kind, not through CompareOpAst.
ConditionOp to_condition_op(CompareOpAst op) {
  switch (op) {
    case CompareOpAst::Eq: return ConditionOp::Eq;
    case CompareOpAst::Ne: return ConditionOp::Ne;
    case CompareOpAst::Lt: return ConditionOp::Lt;
    case CompareOpAst::Gt: return ConditionOp::Gt;
    case CompareOpAst::Le: return ConditionOp::Le;
    case CompareOpAst::Ge: return ConditionOp::Ge;
    case CompareOpAst::ContainsAll: return ConditionOp::ContainsAll;
    case CompareOpAst::ContainsAny: return ConditionOp::ContainsAny;
    case CompareOpAst::IsInRange: return ConditionOp::IsInRange;
    case CompareOpAst::IsIpv4: return ConditionOp::IsIpv4;
    case CompareOpAst::IsIpv6: return ConditionOp::IsIpv6;
    case CompareOpAst::IsLoopback: return ConditionOp::IsLoopback;
    case CompareOpAst::IsMulticast: return ConditionOp::IsMulticast;
    case CompareOpAst::DecimalLessThan: return ConditionOp::DecimalLessThan;
    case CompareOpAst::DecimalLessThanOrEqual: return ConditionOp::DecimalLessThanOrEqual;
    case CompareOpAst::DecimalGreaterThan: return ConditionOp::DecimalGreaterThan;
    case CompareOpAst::DecimalGreaterThanOrEqual: return ConditionOp::DecimalGreaterThanOrEqual;
  }
  // Reached only for a value outside the named cases, which then compiles as equality.
  return ConditionOp::Eq;
}

// Builds a condition without quantifier; every non-quantifier leaf of the compiled tree comes from
// here.
ConditionExpr leaf(Path path, Pattern pattern, ConditionOp op) {
  return ConditionExpr{Condition{std::move(path), std::nullopt, std::move(pattern), op}};
}

Pattern literal(Json value) { return Pattern{Pattern::Literal{std::move(value)}}; }

// Walks one condition tree, holding the caller's visiting set and node counter by reference, so
// the chain of assertions being expanded and the node count over several rules outlive each call.
class ExprCompiler {
 public:
  ExprCompiler(const AssertionMap& asserts, const TypeRegistry& registry, VisitingSet& visiting,
               std::size_t& nodes)
      : asserts_(asserts), registry_(registry), visiting_(visiting), nodes_(nodes) {}

  // depth counts nesting from the rule's root: each And/Or/Not operand, quantifier body and
  // expanded assertion body adds one, so `not (a and b)` checks the Not at 0, the And at 1 and a
  // and b at 2; anything reaching 1024 is refused.
  ExprResult compile(const ExprAst& expr, std::size_t depth) {
    if (depth >= kMaxConditionDepth) {
      return tl::unexpected(compile_error("condition nesting depth exceeded (max " +
                                          std::to_string(kMaxConditionDepth) + ")"));
    }
    // Every visited expression counts one, including a one-operand junction that later collapses
    // and a comparison that expands into an assertion; the counter is bumped before the kind is
    // known, so the limit is on expressions visited, not on nodes kept.
    if (++nodes_ > kMaxConditionNodes) {
      return tl::unexpected(compile_error("compiled conditions too large (max " +
                                          std::to_string(kMaxConditionNodes) + " conditions)"));
    }
    return std::visit(
        Overloaded{
            [&](const ExprAst::And& e) { return junction<ConditionExpr::And>(e.operands, depth); },
            [&](const ExprAst::Or& e) { return junction<ConditionExpr::Or>(e.operands, depth); },
            [&](const ExprAst::Not& e) -> ExprResult {
              auto inner = compile(*e.operand, depth + 1);
              if (!inner) return inner;
              return ConditionExpr{ConditionExpr::Not{std::move(*inner)}};
            },
            [&](const ExprAst::Compare& e) { return comparison(e, depth); },
            [&](const ExprAst::In& e) -> ExprResult {
              // For `element in container` the container is the looked-up path and the element
              // becomes the pattern.
              return leaf(Path::from_ast(e.container), compile_pattern(e.element),
                          ConditionOp::In);
            },
            [&](const ExprAst::InList& e) -> ExprResult {
              // The list on the right becomes one literal JSON array, tested against the value at
              // the left-hand path.
              return leaf(Path::from_ast(e.path), literal(literal_array(e.values)),
                          ConditionOp::In);
            },
            [&](const ExprAst::Has& e) -> ExprResult {
              // Has carries no pattern of its own, so a nameless wildcard fills the slot.
              return leaf(Path::from_ast(e.path), Pattern{Pattern::Wildcard{}}, ConditionOp::Has);
            },
            [&](const ExprAst::Like& e) -> ExprResult {
              // The glob text is kept as a JSON string literal.
              return leaf(Path::from_ast(e.path), literal(Json(e.pattern)), ConditionOp::Like);
            },
            [&](const ExprAst::Forall& e) { return quantifier(e.variable, e.path, *e.body, true, depth); },
            [&](const ExprAst::Exists& e) { return quantifier(e.variable, e.path, *e.body, false, depth); },
            [&](const ExprAst::Ref& e) -> ExprResult {
              // A bare action reference compiles to `action == "NAME"`: a one-field path from the
              // request root.
              Path action{{PathSegment{PathSegment::Field{"action"}}}};
              return leaf(std::move(action), literal(Json(e.name)), ConditionOp::Eq);
            },
            [&](const ExprAst::IsType& e) { return is_type(e); },
        },
        expr.node);
  }

 private:
  // Shared by And and Or: operands compiled left to right, the first error returned as it is.
  template <class Junction>
  ExprResult junction(const std::vector<ExprAst>& operands, std::size_t depth) {
    std::vector<ConditionExpr> compiled;
    compiled.reserve(operands.size());
    for (const ExprAst& operand : operands) {
      auto result = compile(operand, depth + 1);
      if (!result) return result;
      compiled.push_back(std::move(*result));
    }
    // A junction of one operand is replaced by that operand, so `and(x)` never appears; zero
    // operands still give an empty junction.
    if (compiled.size() == 1) return std::move(compiled.front());
    return ConditionExpr{Junction{std::move(compiled)}};
  }

  ExprResult comparison(const ExprAst::Compare& e, std::size_t depth) {
    // Only a name present in the assertion map expands; otherwise `NAME == true` stays an ordinary
    // comparison of the request field NAME with true.
    if (const std::string* name = assertion_reference(e)) {
      if (auto found = asserts_.find(*name); found != asserts_.end()) {
        return expand_assertion(*name, *found->second, depth);
      }
    }
    return leaf(Path::from_ast(e.path), compile_pattern(e.pattern), to_condition_op(e.op));
  }

  ExprResult expand_assertion(const std::string& name, const ExprAst& body, std::size_t depth) {
    // The set holds only the current expansion chain, so `a and a` compiles a twice, while a
    // reaching a again through b fails here.
    if (visiting_.count(name) != 0) {
      return tl::unexpected(
          compile_error("circular assertion reference: `" + name + "` references itself"));
    }
    visiting_.insert(name);
    // The body is inlined at every use, so its nodes are counted again each time.
    auto result = compile(body, depth + 1);
    // Erased whether or not compiling succeeded, so the caller's set is back as it was.
    visiting_.erase(name);
    return result;
  }

  ExprResult quantifier(const std::string& variable, const PathAst& path, const ExprAst& body,
                        bool is_forall, std::size_t depth) {
    // Only the body is compiled; the variable is not resolved here but bound when the condition is
    // evaluated.
    auto compiled_body = compile(body, depth + 1);
    if (!compiled_body) return compiled_body;
    // The empty path and nameless wildcard fill fields that quantifier evaluation ignores.
    Condition condition{
        Path{},
        QuantifierInfo{variable, Path::from_ast(path), std::move(*compiled_body), is_forall},
        Pattern{Pattern::Wildcard{}},
        is_forall ? ConditionOp::Forall : ConditionOp::Exists,
    };
    return ConditionExpr{std::move(condition)};
  }

  ExprResult is_type(const ExprAst::IsType& e) {
    // The name is looked up as written, bare or "module:Name"; an unknown type is a compile error,
    // not a condition that never holds.
    const TypeShape* shape = registry_.find(e.type_name);
    if (shape == nullptr) {
      return tl::unexpected(
          compile_error("unknown type `" + e.type_name + "` in `is` expression"));
    }
    // The shape is copied into the tree (nested shapes shared by pointer), so the policy keeps no
    // reference to the registry, which compile_program drops on return.
    return ConditionExpr{ConditionExpr::IsType{Path::from_ast(e.path), *shape}};
  }

  // `x in [1, y, _]`: literal values kept, anything else becomes null.
  static Json literal_array(const std::vector<PatternAst>& values) {
    // `x in [1, y, _]` gives [1, null, null]: the path reference y and the wildcard both become
    // null.
    Json array = Json::array();
    for (const PatternAst& value : values) {
      Pattern compiled = compile_pattern(value);
      auto* lit = std::get_if<Pattern::Literal>(&compiled.node);
      array.push_back(lit != nullptr ? std::move(lit->value) : Json(nullptr));
    }
    return array;
  }

  const AssertionMap& asserts_;
  const TypeRegistry& registry_;
  VisitingSet& visiting_;
  std::size_t& nodes_;
};

// A repeated key keeps its last entry; entries end up ordered by key.
Pattern::Object compile_object(const std::vector<std::pair<std::string, PatternAst>>& entries) {
  // std::map orders by key, which gives Pattern::Object its ascending unique keys;
  // insert_or_assign lets a later duplicate win, so {b: 1, a: 2, b: 3} becomes a: 2, b: 3.
  std::map<std::string, Pattern> by_key;
  for (const auto& [key, sub] : entries) by_key.insert_or_assign(key, compile_pattern(sub));
  Pattern::Object object;
  object.entries.reserve(by_key.size());
  for (auto& [key, sub] : by_key) object.entries.emplace_back(key, std::move(sub));
  return object;
}

}  // namespace

// `NAME == true` with NAME a single field is how the parser holds a bare
// identifier.
const std::string* assertion_reference(const ExprAst::Compare& compare) {
  // Needs Eq, exactly one segment and the literal true: `NAME == false` or `a.b == true` are no
  // references.
  if (compare.op != CompareOpAst::Eq || compare.path.segments.size() != 1) return nullptr;
  const auto* lit = std::get_if<PatternAst::Literal>(&compare.pattern.node);
  if (lit == nullptr || !lit->value.is_boolean() || !lit->value.get<bool>()) return nullptr;
  const auto* field = std::get_if<PathSegmentAst::Field>(&compare.path.segments[0].node);
  // The pointer refers into the comparison's syntax tree and is valid only while that tree lives.
  return field != nullptr ? &field->name : nullptr;
}

// Recursive over nested object and array patterns; a capture keeps its name on the wildcard.
Pattern compile_pattern(const PatternAst& pattern) {
  return std::visit(
      Overloaded{
          [](const PatternAst::Literal& p) { return Pattern{Pattern::Literal{p.value}}; },
          [](const PatternAst::Wildcard&) { return Pattern{Pattern::Wildcard{}}; },
          [](const PatternAst::Capture& p) { return Pattern{Pattern::Wildcard{p.name}}; },
          [](const PatternAst::Object& p) { return Pattern{compile_object(p.entries)}; },
          [](const PatternAst::Array& p) {
            Pattern::Array array;
            array.items.reserve(p.items.size());
            for (const PatternAst& item : p.items) array.items.push_back(compile_pattern(item));
            return Pattern{std::move(array)};
          },
          [](const PatternAst::PathRef& p) { return Pattern{Pattern::PathRef{Path::from_ast(p.path)}}; },
      },
      pattern.node);
}

tl::expected<ConditionExpr, ParseError> compile_expr_inner(const ExprAst& expr,
                                                           const AssertionMap& asserts,
                                                           const TypeRegistry& registry,
                                                           VisitingSet& visiting) {
  // A fresh count from zero, so this condition alone is bounded, sharing nothing with other rules.
  std::size_t nodes = 0;
  return ExprCompiler(asserts, registry, visiting, nodes).compile(expr, 0);
}

// The values point into program.asserts, so the map is usable only while the program lives
// unchanged.
AssertionMap assertion_map(const Program& program) {
  AssertionMap asserts;
  for (const AssertDef& assertion : program.asserts) {
    // insert_or_assign lets the last assertion of a repeated name replace earlier ones.
    asserts.insert_or_assign(assertion.name, &assertion.body);
  }
  return asserts;
}

tl::expected<Rule, ParseError> compile_rule(const RuleAst& rule_ast, const AssertionMap& asserts,
                                            const TypeRegistry& registry, std::size_t& nodes) {
  // With no body the condition stays empty and the rule always applies.
  Rule rule{rule_ast.name, rule_ast.effect == EffectAst::Deny ? Effect::Deny : Effect::Allow, std::nullopt};
  if (rule_ast.body) {
    // A fresh expansion chain per rule, while `nodes` is passed through so counts add up across
    // rules.
    VisitingSet visiting;
    auto condition = ExprCompiler(asserts, registry, visiting, nodes).compile(*rule_ast.body, 0);
    if (!condition) return tl::unexpected(std::move(condition.error()));
    rule.condition = std::move(*condition);
  }
  return rule;
}

tl::expected<Policy, ParseError> compile_program(const Program& program) {
  const AssertionMap asserts = assertion_map(program);
  const TypeRegistry registry = TypeRegistry::from_modules(program.modules);

  Policy policy;
  policy.rules.reserve(program.rules.size());
  // E.g. two rules of 600,000 conditions each fail in the second, though each alone would compile.
  std::size_t nodes = 0;  // shared by all rules: bounds the whole policy
  for (const RuleAst& rule_ast : program.rules) {
    auto rule = compile_rule(rule_ast, asserts, registry, nodes);
    // The first failing rule stops the whole policy; its error is returned unchanged.
    if (!rule) return tl::unexpected(std::move(rule.error()));
    policy.rules.push_back(std::move(*rule));
  }
  return policy;
}

tl::expected<Policy, ParseError> compile(std::string_view source) {
  // The Program lives only for this call; the Policy keeps nothing of it, since assertion bodies
  // are inlined and shapes copied.
  auto program = Parser::parse(source);
  if (!program) return tl::unexpected(std::move(program.error()));
  return compile_program(*program);
}

}  // namespace lirn
