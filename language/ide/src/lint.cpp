#include "lirn/ide/lint.hpp"

#include <utility>
#include <variant>

#include "lirn/ide/rule_headers.hpp"
#include "lirn/text/position_index.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

bool same_segment(const PathSegmentAst& a, const PathSegmentAst& b) {
  if (a.node.index() != b.node.index()) return false;
  if (const auto* f = std::get_if<PathSegmentAst::Field>(&a.node)) {
    return f->name == std::get<PathSegmentAst::Field>(b.node).name;
  }
  if (const auto* i = std::get_if<PathSegmentAst::Index>(&a.node)) {
    return i->index == std::get<PathSegmentAst::Index>(b.node).index;
  }
  return std::get<PathSegmentAst::Variable>(a.node).name == std::get<PathSegmentAst::Variable>(b.node).name;
}

std::string segment_text(const PathSegmentAst& segment) {
  if (const auto* f = std::get_if<PathSegmentAst::Field>(&segment.node)) return f->name;
  if (const auto* i = std::get_if<PathSegmentAst::Index>(&segment.node)) {
    return "[" + std::to_string(i->index) + "]";
  }
  return "[" + std::get<PathSegmentAst::Variable>(segment.node).name + "]";
}

// The path a conjunction member tests, looking through any number of `not`;
// nothing for members that cannot guard a `forall`.
const PathAst* guard_path(const ExprAst& member) {
  const ExprAst* e = &member;
  while (const auto* n = std::get_if<ExprAst::Not>(&e->node)) e = &n->operand.get();
  return std::visit(
      [](const auto& node) -> const PathAst* {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, ExprAst::Compare> || std::is_same_v<T, ExprAst::InList> ||
                      std::is_same_v<T, ExprAst::Has> || std::is_same_v<T, ExprAst::Like>) {
          return &node.path;
        } else if constexpr (std::is_same_v<T, ExprAst::In>) {
          return &node.container;
        } else {
          return nullptr;
        }
      },
      e->node);
}

bool is_guarded(const ExprAst::And& conjunction, std::size_t forall_index, const PathAst& collection) {
  for (std::size_t j = 0; j < conjunction.operands.size(); ++j) {
    if (j == forall_index) continue;
    const PathAst* path = guard_path(conjunction.operands[j]);
    if (path && (is_path_prefix(*path, collection) || is_path_prefix(collection, *path))) return true;
  }
  return false;
}

bool is_ident_char(char32_t c) { return c == U'_' || is_alphanumeric(c); }

}  // namespace

std::string render_path_text(const PathAst& path) {
  std::string out;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    if (i > 0) out += '.';
    out += segment_text(path.segments[i]);
  }
  return out;
}

bool is_path_prefix(const PathAst& a, const PathAst& b) {
  if (a.segments.size() > b.segments.size()) return false;
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    if (!same_segment(a.segments[i], b.segments[i])) return false;
  }
  return true;
}

void emit_w001(const PathAst& path, std::string_view rule_name, std::vector<LintWarning>& out) {
  std::string text = render_path_text(path);
  out.push_back(LintWarning{
      std::string(kW001),
      "forall over `" + text + "` is vacuously true when the collection is empty - this may unintentionally grant access",
      "Add a guard: `has " + text + " and forall ...`",
      std::string(rule_name),
      text,
  });
}

void check_forall_vacuous(const ExprAst& expr, std::string_view rule_name, std::vector<LintWarning>& out) {
  // A pending step: examine an expression, or report a `forall` that sits in
  // a conjunction (already judged guarded or not) and then examine its body.
  struct Step {
    const ExprAst* expr;
    bool guarded = false;
  };
  std::vector<Step> stack{{&expr}};
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const auto& node = step.expr->node;
    if (const auto* forall = std::get_if<ExprAst::Forall>(&node)) {
      if (!step.guarded) emit_w001(forall->path, rule_name, out);
      stack.push_back({&forall->body.get()});
    } else if (const auto* conj = std::get_if<ExprAst::And>(&node)) {
      // Pushed in reverse so members are examined in source order.
      for (std::size_t i = conj->operands.size(); i-- > 0;) {
        const ExprAst& member = conj->operands[i];
        if (const auto* f = std::get_if<ExprAst::Forall>(&member.node)) {
          stack.push_back({&member, is_guarded(*conj, i, f->path)});
        } else {
          stack.push_back({&member});
        }
      }
    } else if (const auto* disj = std::get_if<ExprAst::Or>(&node)) {
      for (std::size_t i = disj->operands.size(); i-- > 0;) stack.push_back({&disj->operands[i]});
    } else if (const auto* neg = std::get_if<ExprAst::Not>(&node)) {
      stack.push_back({&neg->operand.get()});
    }
    // Comparisons, membership, has, like, is, references and `exists`
    // (whose body is deliberately not examined) add nothing.
  }
}

std::vector<LintWarning> lint_program(const Program& program) {
  std::vector<LintWarning> out;
  for (const auto& rule : program.rules) {
    if (rule.body) check_forall_vacuous(*rule.body, rule.name, out);
  }
  return out;
}

std::optional<std::size_t> find_rule_header(std::string_view text, std::string_view keyword,
                                            std::string_view rule_name, std::size_t from) {
  std::string needle;
  needle.reserve(keyword.size() + 1 + rule_name.size());
  needle.append(keyword).append(" ").append(rule_name);
  for (std::size_t at = text.find(needle, from); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    // "allow r" must not stop at the header of a rule named "read".
    const std::size_t after = at + needle.size();
    if (after >= text.size() || !is_ident_char(decode_utf8(text, after).value)) return at;
  }
  return std::nullopt;
}

std::vector<Diagnostic> lint_diagnostics(std::string_view text, const Program& program) {
  std::vector<Diagnostic> out;
  const std::vector<LintWarning> warnings = lint_program(program);
  if (warnings.empty()) return out;
  // Built once: searching from the start of the text for every warning made
  // large files quadratic.
  const RuleHeaderIndex headers(text);
  const PositionIndex positions(text);
  for (const auto& warning : warnings) {
    Range range{{0, 0}, {0, 6}};
    auto header = headers.first_allow(warning.rule_name);
    if (!header) header = headers.first_deny(warning.rule_name);
    if (header) {
      const std::size_t forall = text.find("forall", *header);
      if (forall != std::string_view::npos) {
        const Position start = positions.position(forall);
        range = {start, {start.line, start.character + 6}};
      }
    }
    Diagnostic d;
    d.range = range;
    d.severity = DiagnosticSeverity::Warning;
    d.source = "lirn";
    d.message = warning.message;
    d.code = warning.code;
    d.data = nlohmann::json{{"suggestion", warning.suggestion.value_or("")}, {"lint_code", warning.code}};
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace lirn
