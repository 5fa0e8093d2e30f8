// Conversion of the grammar's typed records into the syntax tree. Recursion
// follows the records, whose depth the extraction already bounds.
#include <cmath>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/util/overloaded.hpp"

namespace lirn::grammar {

namespace {

EffectAst effect_of(const Effect& effect) {
  return std::holds_alternative<Effect::Allow>(effect.node) ? EffectAst::Allow : EffectAst::Deny;
}

CompareOpAst op_of(const CompareOp& op) {
  return std::visit(Overloaded{
                        [](const CompareOp::Eq&) { return CompareOpAst::Eq; },
                        [](const CompareOp::Ne&) { return CompareOpAst::Ne; },
                        [](const CompareOp::Le&) { return CompareOpAst::Le; },
                        [](const CompareOp::Ge&) { return CompareOpAst::Ge; },
                        [](const CompareOp::Lt&) { return CompareOpAst::Lt; },
                        [](const CompareOp::Gt&) { return CompareOpAst::Gt; },
                    },
                    op.node);
}

// `a or b or c` arrives left-nested; it becomes one Or of three operands.
// A parenthesised chain on the right stays a nested operand.
template <class Chain>
ExprAst flatten(ExprAst left, ExprAst right) {
  if (auto* chain = std::get_if<Chain>(&left.node)) {
    chain->operands.push_back(std::move(right));
    return left;
  }
  Chain chain;
  chain.operands.push_back(std::move(left));
  chain.operands.push_back(std::move(right));
  return ExprAst{std::move(chain)};
}

std::string ref_name(const PathAst& path) {
  std::string name;
  bool first = true;
  for (const auto& segment : path.segments) {
    if (!first) name += '.';
    first = false;
    if (const auto* field = std::get_if<PathSegmentAst::Field>(&segment.node)) name += field->name;
  }
  return name;
}

}  // namespace

PathAst to_ast(const Path& path) {
  PathAst out;
  out.segments.reserve(path.segments.size() + 1);
  out.segments.push_back(PathSegmentAst{PathSegmentAst::Field{path.head.value}});
  for (const auto& segment : path.segments) {
    out.segments.push_back(std::visit(
        Overloaded{
            [](const PathSegment::Field& f) { return PathSegmentAst{PathSegmentAst::Field{f.name}}; },
            [](const PathSegment::Index& i) { return PathSegmentAst{PathSegmentAst::Index{i.index}}; },
            [](const PathSegment::Variable& v) {
              return PathSegmentAst{PathSegmentAst::Variable{v.name}};
            },
        },
        segment.node));
  }
  return out;
}

PatternAst to_ast(const Pattern& pattern) {
  return std::visit(
      Overloaded{
          [](const Pattern::StringLit& s) {
            return PatternAst{PatternAst::Literal{Json(std::string(strip_quotes(s.text)))}};
          },
          [](const Pattern::NumberLit& n) {
            return PatternAst{PatternAst::Literal{std::isfinite(n.value) ? Json(n.value) : Json()}};
          },
          [](const Pattern::True&) { return PatternAst{PatternAst::Literal{Json(true)}}; },
          [](const Pattern::False&) { return PatternAst{PatternAst::Literal{Json(false)}}; },
          [](const Pattern::Null&) { return PatternAst{PatternAst::Literal{Json()}}; },
          [](const Pattern::Wildcard&) { return PatternAst{PatternAst::Wildcard{}}; },
          [](const Pattern::Object& o) {
            PatternAst::Object object;
            for (const auto& field : o.fields) object.entries.emplace_back(field.key, to_ast(*field.value));
            return PatternAst{std::move(object)};
          },
          [](const Pattern::Array& a) {
            PatternAst::Array array;
            for (const auto& item : a.items) array.items.push_back(to_ast(item));
            return PatternAst{std::move(array)};
          },
          [](const Pattern::PathRef& p) { return PatternAst{PatternAst::PathRef{to_ast(p.path)}}; },
      },
      pattern.node);
}

ExprAst to_ast(const Expr& expr) {
  return std::visit(
      Overloaded{
          [](const Expr::Or& e) { return flatten<ExprAst::Or>(to_ast(*e.left), to_ast(*e.right)); },
          [](const Expr::And& e) { return flatten<ExprAst::And>(to_ast(*e.left), to_ast(*e.right)); },
          [](const Expr::Not& e) { return ExprAst{ExprAst::Not{to_ast(*e.operand)}}; },
          [](const Expr::Group& e) { return to_ast(*e.inner); },
          [](const Expr::Compare& e) {
            return ExprAst{ExprAst::Compare{to_ast(e.path), to_ast(e.pattern), op_of(e.op)}};
          },
          [](const Expr::InExpr& e) {
            return ExprAst{ExprAst::In{to_ast(e.container), to_ast(e.element)}};
          },
          [](const Expr::Forall& e) {
            return ExprAst{ExprAst::Forall{e.variable, to_ast(e.path), to_ast(*e.body)}};
          },
          [](const Expr::Exists& e) {
            return ExprAst{ExprAst::Exists{e.variable, to_ast(e.path), to_ast(*e.body)}};
          },
          [](const Expr::IsType& e) { return ExprAst{ExprAst::IsType{to_ast(e.path), e.type_name}}; },
          [](const Expr::Has& e) {
            PathAst path = to_ast(e.path);
            path.segments.push_back(PathSegmentAst{PathSegmentAst::Field{e.field}});
            return ExprAst{ExprAst::Has{std::move(path)}};
          },
          [](const Expr::Ref& e) { return ExprAst{ExprAst::Ref{ref_name(to_ast(e.path)), std::nullopt}}; },
      },
      expr.node);
}

lirn::Program Program::to_ast() const {
  lirn::Program out;
  for (const auto& item : items) {
    if (const auto* import = std::get_if<TopLevelItem::Import>(&item.node)) {
      out.imports.emplace_back(strip_quotes(import->def.path));
    } else if (const auto* rule = std::get_if<TopLevelItem::Rule>(&item.node)) {
      RuleAst ast;
      ast.name = rule->def.name;
      ast.effect = effect_of(rule->def.effect);
      if (rule->def.body) ast.body = grammar::to_ast(rule->def.body->expr);
      out.rules.push_back(std::move(ast));
    } else if (std::holds_alternative<TopLevelItem::UseSchema>(item.node)) {
      out.uses_schema = true;
    }
  }
  return out;
}

}  // namespace lirn::grammar
