// One-line renderings of compiled conditions and patterns, for test output
// and debugging. Recursion follows the compiled tree, whose depth the
// compiler bounds.
#include <string>
#include <variant>

#include "lirn/syntax/json/text.hpp"
#include "lirn/semantics/rule.hpp"
#include "lirn/util/overloaded.hpp"

namespace lirn {
namespace {

// Writes `head(item, item, ...)` with each item rendered by debug_text. An `and` of `a == 1` and
// `b != 2` becomes "and(a == 1, b != 2)", and an empty list gives "and()".
void append_list(std::string& out, const char* head, const std::vector<ConditionExpr>& items) {
  out += head;
  out += '(';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += ", ";
    out += debug_text(items[i]);
  }
  out += ')';
}

std::string condition_text(const Condition& c) {
  // A quantified condition renders only its quantifier word, variable, path and body. The
  // condition's own path, operator and pattern are not shown.
  if (c.quantifier) {
    const QuantifierInfo& q = *c.quantifier;
    return std::string(q.is_forall ? "forall " : "exists ") + q.variable + " in " +
           q.path.debug_text() + ": " + debug_text(*q.body);
  }
  // A plain condition renders as path, operator word and pattern, separated by single spaces.
  return c.path.debug_text() + " " + std::string(debug_text(c.op)) + " " + debug_text(c.pattern);
}

}  // namespace

// The decimal comparisons render as words ("lessThan"), not symbols, so they stay distinct from Lt
// and Le in output.
std::string_view debug_text(ConditionOp op) {
  switch (op) {
    case ConditionOp::Eq: return "==";
    case ConditionOp::Ne: return "!=";
    case ConditionOp::Lt: return "<";
    case ConditionOp::Gt: return ">";
    case ConditionOp::Le: return "<=";
    case ConditionOp::Ge: return ">=";
    case ConditionOp::In: return "in";
    case ConditionOp::Forall: return "forall";
    case ConditionOp::Exists: return "exists";
    case ConditionOp::Has: return "has";
    case ConditionOp::Like: return "like";
    case ConditionOp::ContainsAll: return "containsAll";
    case ConditionOp::ContainsAny: return "containsAny";
    case ConditionOp::IsInRange: return "isInRange";
    case ConditionOp::IsIpv4: return "isIpv4";
    case ConditionOp::IsIpv6: return "isIpv6";
    case ConditionOp::IsLoopback: return "isLoopback";
    case ConditionOp::IsMulticast: return "isMulticast";
    case ConditionOp::DecimalLessThan: return "lessThan";
    case ConditionOp::DecimalLessThanOrEqual: return "lessThanOrEqual";
    case ConditionOp::DecimalGreaterThan: return "greaterThan";
    case ConditionOp::DecimalGreaterThanOrEqual: return "greaterThanOrEqual";
  }
  // Reached only for a value that no case names.
  return "?";
}

// Literals go through json_text. Object entries render in their stored order as "key: pattern". A
// named wildcard renders as "?name" and an unnamed one as "_". A path reference gets an "&"
// prefix.
std::string debug_text(const Pattern& pattern) {
  return std::visit(
      Overloaded{
          [](const Pattern::Literal& p) { return json_text(p.value); },
          [](const Pattern::Object& p) {
            std::string out = "{";
            for (std::size_t i = 0; i < p.entries.size(); ++i) {
              if (i != 0) out += ", ";
              out += p.entries[i].first + ": " + debug_text(p.entries[i].second);
            }
            return out + "}";
          },
          [](const Pattern::Array& p) {
            std::string out = "[";
            for (std::size_t i = 0; i < p.items.size(); ++i) {
              if (i != 0) out += ", ";
              out += debug_text(p.items[i]);
            }
            return out + "]";
          },
          [](const Pattern::Wildcard& p) { return p.name ? "?" + *p.name : std::string("_"); },
          [](const Pattern::PathRef& p) { return "&" + p.path.debug_text(); },
      },
      pattern.node);
}

std::string debug_text(const ConditionExpr& tree) {
  return std::visit(
      Overloaded{
          [](const Condition& c) { return condition_text(c); },
          [](const ConditionExpr::And& e) {
            std::string out;
            append_list(out, "and", e.operands);
            return out;
          },
          [](const ConditionExpr::Or& e) {
            std::string out;
            append_list(out, "or", e.operands);
            return out;
          },
          [](const ConditionExpr::Not& e) { return "not(" + debug_text(*e.operand) + ")"; },
          [](const ConditionExpr::IsType& e) {
            // Shapes keep field hashes, not names, so only the field count is shown. For example,
            // `Doc { title String, pages Long }` prints "shape(2 fields)".
            return e.path.debug_text() + " is shape(" + std::to_string(e.shape.fields.size()) +
                   " fields)";
          },
      },
      tree.node);
}

}  // namespace lirn
