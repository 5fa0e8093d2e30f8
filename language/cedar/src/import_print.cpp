// Printer of converted rules. A body of plain conditions prints its first
// condition after one indentation and every later one, after " and", on its
// own line one indentation further; operands inside `or` and `not` print
// inline, without indentation of their own.
#include <array>

#include "import_internal.hpp"
#include "lirn/cedar/import.hpp"
#include "lirn/syntax/json/text.hpp"

namespace lirn::cedar {
namespace {

// Four spaces per level, so level 1 gives four spaces and level 2 gives eight.
std::string indentation(std::size_t level) { return std::string(4 * level, ' '); }

std::string_view op_text(CompareOpAst op) {
  // Indexed by the enumerator's numeric value, so the 17 texts must stay in the declaration order
  // of CompareOpAst.
  static constexpr std::array<std::string_view, 17> kTexts = {
      "==",          "!=",          "<",         ">",           "<=",
      ">=",          "containsAll", "containsAny", "isInRange", "isIpv4",
      "isIpv6",      "isLoopback",  "isMulticast", "lessThan",  "lessThanOrEqual",
      "greaterThan", "greaterThanOrEqual"};
  return kTexts[static_cast<std::size_t>(op)];
}

// Appends one expression to out. lead says whether to write the indentation first; callers pass
// false when the text continues a line already begun, such as an operand inside `or`, `not` or
// `forall`.
void write_expr(const ExprAst& expr, std::size_t level, bool lead, std::string& out) {
  if (lead) out += indentation(level);
  if (const auto* c = std::get_if<ExprAst::Compare>(&expr.node)) {
    out += path_to_string(c->path);
    out += ' ';
    out += op_text(c->op);
    out += ' ';
    out += format_pattern(c->pattern);
  } else if (const auto* in = std::get_if<ExprAst::In>(&expr.node)) {
    out += format_pattern(in->element);
    out += " in ";
    out += path_to_string(in->container);
  } else if (const auto* list = std::get_if<ExprAst::InList>(&expr.node)) {
    out += path_to_string(list->path);
    out += " in [";
    for (std::size_t i = 0; i < list->values.size(); ++i) {
      if (i > 0) out += ", ";
      out += format_pattern(list->values[i]);
    }
    out += ']';
  } else if (const auto* has = std::get_if<ExprAst::Has>(&expr.node)) {
    // `principal has email` reads better than the prefix `has principal.email`.
    if (has->path.segments.size() < 2) {
      out += "has ";
      out += path_to_string(has->path);
    } else {
      // Copies the path, moves its last segment into a one-segment path and prints the rest in
      // front of `has`. A one-segment path has nothing to put in front, so it takes the prefix
      // form.
      PathAst parent = has->path;
      PathAst last;
      last.segments.push_back(std::move(parent.segments.back()));
      parent.segments.pop_back();
      out += path_to_string(parent);
      out += " has ";
      out += path_to_string(last);
    }
  } else if (const auto* like = std::get_if<ExprAst::Like>(&expr.node)) {
    out += path_to_string(like->path);
    out += " like ";
    out += detail::quote_lirn_string(like->pattern);
  } else if (const auto* a = std::get_if<ExprAst::And>(&expr.node)) {
    if (a->operands.empty()) {
      out += "not _always in []";  // an empty conjunction is true
      return;
    }
    // The first operand continues the current line. Each later one starts a new line after " and",
    // gets indentation(level) here and, because lead is true, another indentation(level) from the
    // call. At level 1 the first condition therefore sits at four spaces and the rest at eight.
    for (std::size_t i = 0; i < a->operands.size(); ++i) {
      if (i > 0) out += " and\n" + indentation(level);
      write_expr(a->operands[i], level, i > 0, out);
    }
  } else if (const auto* o = std::get_if<ExprAst::Or>(&expr.node)) {
    if (o->operands.empty()) {
      out += "_always in []";  // an empty disjunction is false
      return;
    }
    // The parentheses keep the `or` apart from any `and` around it when the text is read back.
    out += '(';
    for (std::size_t i = 0; i < o->operands.size(); ++i) {
      if (i > 0) out += " or ";
      write_expr(o->operands[i], level, false, out);
    }
    out += ')';
  } else if (const auto* n = std::get_if<ExprAst::Not>(&expr.node)) {
    out += "not ";
    // `not a and b` would read back as `(not a) and b`.
    const bool group = std::holds_alternative<ExprAst::And>(n->operand->node);
    if (group) out += '(';
    write_expr(*n->operand, level, false, out);
    if (group) out += ')';
  } else if (const auto* all = std::get_if<ExprAst::Forall>(&expr.node)) {
    // In parentheses: the body reaches as far right as it can, and would
    // take in the conditions after it.
    out += "(forall " + all->variable + " in " + path_to_string(all->path) + ": ";
    write_expr(*all->body, level, false, out);
    out += ')';
  } else {
    out += "/* unsupported */";
  }
}

// Strings go through the Lirn quoting so their escapes read back, and every other literal is
// written as JSON text. Object keys are always quoted, even ones that would read back bare.
void write_pattern(const PatternAst& pattern, std::string& out) {
  if (const auto* lit = std::get_if<PatternAst::Literal>(&pattern.node)) {
    if (lit->value.is_string()) {
      out += detail::quote_lirn_string(lit->value.get_ref<const std::string&>());
    } else {
      out += json_text(lit->value);
    }
  } else if (std::holds_alternative<PatternAst::Wildcard>(pattern.node)) {
    out += '_';
  } else if (const auto* ref = std::get_if<PatternAst::PathRef>(&pattern.node)) {
    out += path_to_string(ref->path);
  } else if (const auto* array = std::get_if<PatternAst::Array>(&pattern.node)) {
    out += '[';
    for (std::size_t i = 0; i < array->items.size(); ++i) {
      if (i > 0) out += ", ";
      write_pattern(array->items[i], out);
    }
    out += ']';
  } else if (const auto* object = std::get_if<PatternAst::Object>(&pattern.node)) {
    out += '{';
    for (std::size_t i = 0; i < object->entries.size(); ++i) {
      if (i > 0) out += ", ";
      out += detail::quote_lirn_string(object->entries[i].first);
      out += ": ";
      write_pattern(object->entries[i].second, out);
    }
    out += '}';
  } else {
    out += "/* complex */";
  }
}

}  // namespace

std::string format_expr(const ExprAst& expr, std::size_t level) {
  std::string out;
  write_expr(expr, level, true, out);
  return out;
}

std::string format_pattern(const PatternAst& pattern) {
  std::string out;
  write_pattern(pattern, out);
  return out;
}

// Joins segments with dots. Field and variable names are written as they are, without quoting, and
// an index is written as its number in brackets.
std::string path_to_string(const PathAst& path) {
  std::string out;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    if (i > 0) out += '.';
    const auto& node = path.segments[i].node;
    if (const auto* f = std::get_if<PathSegmentAst::Field>(&node)) {
      out += f->name;
    } else if (const auto* v = std::get_if<PathSegmentAst::Variable>(&node)) {
      out += v->name;
    } else {
      out += "[" + std::to_string(std::get<PathSegmentAst::Index>(node).index) + "]";
    }
  }
  return out;
}

// A rule with no body ends right after its name, as in `allow name;`. Otherwise `if` ends the
// first line and the body starts at level 1, so `deny r if` is followed by conditions at four and
// then eight spaces.
std::string format_rule(const RuleAst& rule) {
  std::string out = rule.effect == EffectAst::Allow ? "allow " : "deny ";
  out += detail::write_rule_name(rule.name);
  if (!rule.body) return out + ";\n";
  out += " if\n";
  write_expr(*rule.body, 1, true, out);
  return out + ";\n";
}

}  // namespace lirn::cedar
