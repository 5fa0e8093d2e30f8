// Conversion of the grammar's typed records into the syntax tree, giving the
// tree the compiler's own parser gives for the same text. Recursion follows
// the records, whose depth the extraction already bounds.
#include <cstdlib>
#include <iterator>

#include "lirn/syntax/lexer.hpp"
#include "lirn/syntax/numbers.hpp"

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/util/overloaded.hpp"

namespace lirn::grammar {

namespace {

// Every alternative other than Allow becomes Deny.
EffectAst effect_of(const Effect& effect) {
  return std::holds_alternative<Effect::Allow>(effect.node) ? EffectAst::Allow : EffectAst::Deny;
}

CompareOpAst op_of(const CompareOp& op) {
  // The record's alternatives follow the order of these operators.
  static constexpr CompareOpAst kOps[] = {
      CompareOpAst::Eq,          CompareOpAst::Ne,          CompareOpAst::Le,
      CompareOpAst::Ge,          CompareOpAst::Lt,          CompareOpAst::Gt,
      CompareOpAst::ContainsAll, CompareOpAst::ContainsAny, CompareOpAst::IsInRange,
      CompareOpAst::IsIpv4,      CompareOpAst::IsIpv6,      CompareOpAst::IsLoopback,
      CompareOpAst::IsMulticast, CompareOpAst::DecimalLessThan, CompareOpAst::DecimalLessThanOrEqual,
      CompareOpAst::DecimalGreaterThan, CompareOpAst::DecimalGreaterThanOrEqual,
  };
  // Ties the table's length to the variant's alternative count, so an added alternative without an
  // entry fails to compile; the order still has to match by hand.
  static_assert(std::size(kOps) == std::variant_size_v<decltype(CompareOp::node)>);
  // The alternative's position picks the operator at the same position: index 4 gives Lt.
  return kOps[op.node.index()];
}

// Request roots that stay paths when they appear alone as a pattern.
bool is_root_name(std::string_view name) {
  return name == "principal" || name == "action" || name == "resource" || name == "context" || name == "actor";
}

// A number after a dot inside brackets, as the compiler names it.
std::string number_part(std::string_view text) {
  // Text not starting with a digit or '-' passes through unchanged; a numeric part is reparsed and
  // reformatted, so "1e2" becomes "100" and "1.50" becomes "1.5".
  if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '-')) return std::string(text);
  return format_number(std::strtod(std::string(text).c_str(), nullptr));
}

PathSegmentAst variable_segment(const PathSegment::Variable& v) {
  // A variable with no further parts keeps its bare name; otherwise everything folds into one
  // segment, e.g. name x with parts a and 1e2 gives "@path:x.a.100".
  if (v.rest.empty()) return PathSegmentAst{PathSegmentAst::Variable{v.name}};
  std::string text = "@path:" + v.name;
  for (const auto& part : v.rest) text += "." + number_part(part);
  return PathSegmentAst{PathSegmentAst::Variable{std::move(text)}};
}

template <class Chain>
ExprAst chain_of(const std::vector<Expr>& operands) {
  Chain chain;
  chain.operands.reserve(operands.size());
  for (const auto& operand : operands) chain.operands.push_back(to_ast(operand));
  return ExprAst{std::move(chain)};
}

// `not not x` is `x`, as the compiler reads a run of `not`.
ExprAst negation_of(const Expr& operand) {
  // Each call cancels one pair: Not(Not(Not(x))) sees an inner Not, converts Not(x), and so yields
  // a single Not around x.
  if (const auto* inner = std::get_if<Expr::Not>(&operand.node)) return to_ast(*inner->operand);
  return ExprAst{ExprAst::Not{to_ast(operand)}};
}

PathAst joined(const Path& path, const Path& rest) {
  PathAst out = to_ast(path);
  for (auto& segment : to_ast(rest).segments) out.segments.push_back(std::move(segment));
  return out;
}

}  // namespace

PathAst to_ast(const Path& path) {
  PathAst out;
  // The head always becomes the first Field segment, so the output has one segment more than the
  // record's list.
  out.segments.reserve(path.segments.size() + 1);
  out.segments.push_back(PathSegmentAst{PathSegmentAst::Field{path.head.value}});
  for (const auto& segment : path.segments) {
    out.segments.push_back(std::visit(
        Overloaded{
            [](const PathSegment::Field& f) { return PathSegmentAst{PathSegmentAst::Field{f.name}}; },
            [](const PathSegment::DotIndex& i) {
              // Both index forms give the same Index; number_to_index truncates 2.7 to 2 and turns
              // a negative or NaN index into 0.
              return PathSegmentAst{PathSegmentAst::Index{number_to_index(i.index)}};
            },
            [](const PathSegment::Index& i) { return PathSegmentAst{PathSegmentAst::Index{number_to_index(i.index)}}; },
            [](const PathSegment::Variable& v) { return variable_segment(v); },
        },
        segment.node));
  }
  return out;
}

PatternAst to_ast(const Pattern& pattern) {
  return std::visit(
      Overloaded{
          [](const Pattern::StringLit& s) { return PatternAst{PatternAst::Literal{Json(string_value(s.text))}}; },
          [](const Pattern::NumberLit& n) { return PatternAst{PatternAst::Literal{number_literal(n.value)}}; },
          [](const Pattern::True&) { return PatternAst{PatternAst::Literal{Json(true)}}; },
          [](const Pattern::False&) { return PatternAst{PatternAst::Literal{Json(false)}}; },
          [](const Pattern::Null&) { return PatternAst{PatternAst::Literal{Json()}}; },
          [](const Pattern::Wildcard&) { return PatternAst{PatternAst::Wildcard{}}; },
          [](const Pattern::Object& o) {
            PatternAst::Object object;
            // Entries keep record order, and a repeated key is appended as a separate entry.
            for (const auto& field : o.fields) object.entries.emplace_back(string_value(field.key), to_ast(*field.value));
            return PatternAst{std::move(object)};
          },
          [](const Pattern::Array& a) {
            PatternAst::Array array;
            for (const auto& item : a.items) array.items.push_back(to_ast(item));
            return PatternAst{std::move(array)};
          },
          [](const Pattern::PathRef& p) {
            // A lone name other than a request root captures the value.
            const Path& path = *p.path;
            // A lone x becomes a capture named x, while a lone resource, or x.y, stays a path
            // reference.
            if (path.segments.empty() && !is_root_name(path.head.value)) {
              return PatternAst{PatternAst::Capture{path.head.value}};
            }
            return PatternAst{PatternAst::PathRef{to_ast(path)}};
          },
      },
      pattern.node);
}

ExprAst to_ast(const Expr& expr) {
  return std::visit(
      Overloaded{
          [](const Expr::Or& e) { return chain_of<ExprAst::Or>(e.operands); },
          [](const Expr::And& e) { return chain_of<ExprAst::And>(e.operands); },
          [](const Expr::Not& e) { return negation_of(*e.operand); },
          [](const Expr::Group& e) { return to_ast(*e.inner); },
          [](const Expr::Compare& e) {
            return ExprAst{ExprAst::Compare{to_ast(e.path), to_ast(e.pattern), op_of(e.op)}};
          },
          [](const Expr::InExpr& e) { return ExprAst{ExprAst::In{to_ast(e.container), to_ast(e.element)}}; },
          [](const Expr::PathIn& e) {
            // The element path is wrapped as a PathRef pattern so that this form yields the same
            // In node as InExpr, whose element is already a pattern.
            return ExprAst{ExprAst::In{to_ast(*e.container), PatternAst{PatternAst::PathRef{to_ast(e.element)}}}};
          },
          [](const Expr::InList& e) {
            std::vector<PatternAst> values;
            values.reserve(e.values.size());
            // List values keep their order; duplicates are kept.
            for (const auto& item : e.values) values.push_back(to_ast(item.value));
            return ExprAst{ExprAst::InList{to_ast(e.path), std::move(values)}};
          },
          [](const Expr::Forall& e) { return ExprAst{ExprAst::Forall{e.variable, to_ast(e.path), to_ast(*e.body)}}; },
          [](const Expr::Exists& e) { return ExprAst{ExprAst::Exists{e.variable, to_ast(e.path), to_ast(*e.body)}}; },
          [](const Expr::IsType& e) { return ExprAst{ExprAst::IsType{to_ast(e.path), e.type_name}}; },
          [](const Expr::Has& e) { return ExprAst{ExprAst::Has{joined(e.path, *e.field)}}; },
          [](const Expr::HasPrefix& e) { return ExprAst{ExprAst::Has{to_ast(e.path)}}; },
          [](const Expr::Like& e) { return ExprAst{ExprAst::Like{to_ast(e.path), string_value(e.pattern)}}; },
          [](const Expr::QualifiedRef& e) { return ExprAst{ExprAst::Ref{e.name, e.qualifier}}; },
          [](const Expr::Ref& e) {
            // A bare path means "is true".
            return ExprAst{ExprAst::Compare{to_ast(e.path), PatternAst{PatternAst::Literal{Json(true)}}, CompareOpAst::Eq}};
          },
      },
      expr.node);
}

lirn::Program Program::to_ast() const {
  lirn::Program out;
  // Items are read in order: imports are collected with their quotes stripped, each rule yields
  // one RuleAst, any UseSchema item sets the flag, and other kinds are dropped.
  for (const auto& item : items) {
    if (const auto* import = std::get_if<TopLevelItem::Import>(&item.node)) {
      out.imports.emplace_back(strip_quotes(import->def.path));
    } else if (const auto* rule = std::get_if<TopLevelItem::Rule>(&item.node)) {
      RuleAst ast;
      ast.name = rule_name(rule->def);
      ast.effect = effect_of(rule->def.effect);
      // A rule without a body keeps the RuleAst's default body.
      if (rule->def.body) ast.body = grammar::to_ast(rule->def.body->expr);
      out.rules.push_back(std::move(ast));
    } else if (std::holds_alternative<TopLevelItem::UseSchema>(item.node)) {
      out.uses_schema = true;
    }
  }
  return out;
}

}  // namespace lirn::grammar
