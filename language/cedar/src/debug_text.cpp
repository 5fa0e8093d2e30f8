#include "lirn/cedar/debug_text.hpp"

#include <array>
#include <cstdio>
#include <type_traits>

#include <unicode/uchar.h>

#include "lirn/text/utf8.hpp"

namespace lirn::cedar {
namespace {

constexpr std::array<std::string_view, 47> kKindNames = {
    "Permit",   "Forbid",    "When",       "Unless",   "If",       "Then",     "Else",
    "In",       "Like",      "Has",        "Is",       "True",     "False",    "Principal",
    "Action",   "Resource",  "Context",    "LParen",   "RParen",   "LBracket", "RBracket",
    "LBrace",   "RBrace",    "Comma",      "Semi",     "Dot",      "ColonColon", "At",
    "Colon",    "Eq",        "Neq",        "Lt",       "Lte",      "Gt",       "Gte",
    "And",      "Or",        "Not",        "Plus",     "Minus",    "Star",     "Ident",
    "Str",      "Int",       "SlotPrincipal", "SlotResource", "Eof"};
static_assert(kKindNames.size() == static_cast<std::size_t>(TokenKind::Eof) + 1);

// Control, format, separator (other than space), private-use, surrogate and
// unassigned characters, and combining marks, are written as \u{hex} so the
// text stays readable and unambiguous.
bool is_printable(char32_t c) {
  if (c == U' ') return true;
  if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_UNASSIGNED:
      return false;
    default:
      return true;
  }
}

template <typename T>
std::string list_text(const std::vector<T>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    out += debug_text(items[i]);
  }
  return out + "]";
}

std::string_view rel_op_name(CedarRelOp op) {
  constexpr std::array<std::string_view, 6> names = {"Eq", "Neq", "Lt", "Lte", "Gt", "Gte"};
  return names[static_cast<std::size_t>(op)];
}

std::string optional_text(const std::optional<std::string>& value) {
  return value ? "Some(" + debug_text(*value) + ")" : "None";
}

// Expression texts; recursion depth follows the tree, which the parser bounds.
struct ExprText {
  std::string operator()(const CedarExpr::IfThenElse& e) const {
    return "IfThenElse { cond: " + debug_text(*e.cond) + ", then_expr: " + debug_text(*e.then_expr) +
           ", else_expr: " + debug_text(*e.else_expr) + " }";
  }
  std::string operator()(const CedarExpr::Or& e) const { return "Or" + operands_text(e.operands); }
  std::string operator()(const CedarExpr::And& e) const { return "And" + operands_text(e.operands); }
  static std::string operands_text(const std::vector<CedarExpr>& operands) {
    std::string out = "(";
    for (const auto& operand : operands) out += (out.size() > 1 ? ", " : "") + debug_text(operand);
    return out + ")";
  }
  std::string operator()(const CedarExpr::Relation& e) const {
    return "Relation { lhs: " + debug_text(*e.lhs) + ", op: " + std::string(rel_op_name(e.op)) +
           ", rhs: " + debug_text(*e.rhs) + " }";
  }
  std::string operator()(const CedarExpr::InExpr& e) const {
    return "InExpr { lhs: " + debug_text(*e.lhs) + ", rhs: " + debug_text(*e.rhs) + " }";
  }
  std::string operator()(const CedarExpr::Has& e) const {
    std::string out = "Has(" + debug_text(*e.expr);
    for (const auto& attr : e.attrs) out += ", " + debug_text(attr);
    return out + ")";
  }
  std::string operator()(const CedarExpr::Like& e) const {
    return "Like(" + debug_text(*e.expr) + ", " + debug_text(e.pattern) + ")";
  }
  std::string operator()(const CedarExpr::Is& e) const {
    return "Is { expr: " + debug_text(*e.expr) + ", type_name: " + debug_text(e.type_name) +
           ", in_expr: " + (e.in_expr ? "Some(" + debug_text(**e.in_expr) + ")" : "None") + " }";
  }
  std::string operator()(const CedarExpr::Add& e) const {
    return "Add(" + debug_text(*e.lhs) + (e.op == CedarAddOp::Add ? ", Add, " : ", Sub, ") +
           debug_text(*e.rhs) + ")";
  }
  std::string operator()(const CedarExpr::Mul& e) const {
    return "Mul(" + debug_text(*e.lhs) + ", " + debug_text(*e.rhs) + ")";
  }
  std::string operator()(const CedarExpr::Not& e) const { return "Not(" + debug_text(*e.operand) + ")"; }
  std::string operator()(const CedarExpr::Neg& e) const { return "Neg(" + debug_text(*e.operand) + ")"; }
  std::string operator()(const CedarExpr::Access& e) const {
    return "Access(" + debug_text(*e.expr) + ", " + debug_text(e.attr) + ")";
  }
  std::string operator()(const CedarExpr::MethodCall& e) const {
    return "MethodCall(" + debug_text(*e.receiver) + ", " + debug_text(e.method) + ", " +
           list_text(e.args) + ")";
  }
  std::string operator()(const CedarExpr::Index& e) const {
    return "Index(" + debug_text(*e.expr) + ", " + debug_text(e.key) + ")";
  }
  std::string operator()(const CedarExpr::Var& e) const { return "Var(" + debug_text(e.name) + ")"; }
  std::string operator()(const CedarExpr::Int& e) const { return "Int(" + std::to_string(e.value) + ")"; }
  std::string operator()(const CedarExpr::Str& e) const { return "Str(" + debug_text(e.value) + ")"; }
  std::string operator()(const CedarExpr::Bool& e) const {
    return e.value ? "Bool(true)" : "Bool(false)";
  }
  std::string operator()(const CedarExpr::Entity& e) const { return "Entity(" + debug_text(e.ref) + ")"; }
  std::string operator()(const CedarExpr::ExtFun& e) const {
    return "ExtFun(" + debug_text(e.name) + ", " + list_text(e.args) + ")";
  }
  std::string operator()(const CedarExpr::Set& e) const { return "Set(" + list_text(e.elements) + ")"; }
  std::string operator()(const CedarExpr::Record& e) const {
    std::string out = "Record([";
    for (std::size_t i = 0; i < e.entries.size(); ++i) {
      if (i > 0) out += ", ";
      out += "(" + debug_text(e.entries[i].first) + ", " + debug_text(e.entries[i].second) + ")";
    }
    return out + "])";
  }
};

std::string annotation_text(const CedarAnnotation& a) {
  return "CedarAnnotation { key: " + debug_text(a.key) + ", value: " + optional_text(a.value) + " }";
}

std::string condition_text(const CedarCondition& c) {
  return std::string("CedarCondition { is_when: ") + (c.is_when ? "true" : "false") +
         ", expr: " + debug_text(c.expr) + " }";
}

}  // namespace

std::string debug_text(const Token& token) {
  std::string out(kKindNames[static_cast<std::size_t>(token.kind)]);
  switch (token.kind) {
    case TokenKind::Ident:
    case TokenKind::Str:
      return out + "(" + debug_text(token.text) + ")";
    case TokenKind::Int:
      return out + "(" + std::to_string(token.int_value) + ")";
    default:
      return out;
  }
}

std::string debug_text(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  for (std::size_t pos = 0; pos < text.size();) {
    const DecodedChar decoded = decode_utf8(text, pos);
    const char32_t c = decoded.value;
    switch (c) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (is_printable(c)) {
          append_utf8(out, c);
        } else {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        }
    }
    pos += decoded.width;
  }
  return out + "\"";
}

std::string debug_text(const std::vector<std::string>& segments) { return list_text(segments); }

std::string debug_text(const CedarEntityRef& entity) {
  return "CedarEntityRef { path: " + list_text(entity.path) + ", id: " + debug_text(entity.id) + " }";
}

std::string debug_text(const CedarExpr& expr) { return std::visit(ExprText{}, expr.node); }

std::string debug_text(const CedarScopeConstraint& constraint) {
  using C = CedarScopeConstraint;
  return std::visit(
      [](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, C::Any>) return "Any";
        if constexpr (std::is_same_v<T, C::Eq>) return "Eq(" + debug_text(c.entity) + ")";
        if constexpr (std::is_same_v<T, C::In>) return "In(" + debug_text(c.entity) + ")";
        if constexpr (std::is_same_v<T, C::Is>) return "Is(" + debug_text(c.type_name) + ")";
        if constexpr (std::is_same_v<T, C::IsIn>) {
          return "IsIn(" + debug_text(c.type_name) + ", " + debug_text(c.entity) + ")";
        }
        if constexpr (std::is_same_v<T, C::Slot>) return "Slot(" + debug_text(c.slot) + ")";
      },
      constraint.node);
}

std::string debug_text(const CedarActionConstraint& constraint) {
  using C = CedarActionConstraint;
  return std::visit(
      [](const auto& c) -> std::string {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, C::Any>) return "Any";
        if constexpr (std::is_same_v<T, C::Eq>) return "Eq(" + debug_text(c.entity) + ")";
        if constexpr (std::is_same_v<T, C::In>) return "In(" + debug_text(c.entity) + ")";
        if constexpr (std::is_same_v<T, C::InList>) return "InList(" + list_text(c.entities) + ")";
      },
      constraint.node);
}

std::string debug_text(const CedarPolicy& policy) {
  std::string out = "CedarPolicy { annotations: [";
  for (std::size_t i = 0; i < policy.annotations.size(); ++i) {
    if (i > 0) out += ", ";
    out += annotation_text(policy.annotations[i]);
  }
  out += "], effect: ";
  out += policy.effect == CedarEffect::Permit ? "Permit" : "Forbid";
  out += ", scope: CedarScope { principal: " + debug_text(policy.scope.principal) +
         ", action: " + debug_text(policy.scope.action) +
         ", resource: " + debug_text(policy.scope.resource) + " }, conditions: [";
  for (std::size_t i = 0; i < policy.conditions.size(); ++i) {
    if (i > 0) out += ", ";
    out += condition_text(policy.conditions[i]);
  }
  return out + "] }";
}

std::string debug_text(const CedarPolicySet& policy_set) {
  return "CedarPolicySet { policies: " + list_text(policy_set.policies) + " }";
}

bool operator==(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == TokenKind::Ident || a.kind == TokenKind::Str) return a.text == b.text;
  if (a.kind == TokenKind::Int) return a.int_value == b.int_value;
  return true;
}

}  // namespace lirn::cedar
