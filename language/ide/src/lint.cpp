/*
 * Warns about rules whose condition contains a `forall` that no other member of the same `and`
 * guards, since a `forall` over an empty collection is true. `lint_diagnostics` runs `lint_items`,
 * which walks each rule body with `check_forall_vacuous`. Each unguarded `forall` produces a W001
 * warning through `emit_w001`, and `diagnostic_of` turns that warning into an editor diagnostic. A
 * sibling member counts as a guard when `guard_path` finds it testing a path that is a prefix of
 * the collection path, or one that extends it.
 */
#include "lirn/ide/lint.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "lirn/util/overloaded.hpp"

namespace lirn {

namespace {

using grammar::Expr;

// The alternative indices are compared first, so `std::get` on `b` cannot fail; a segment that is
// neither Field nor Index is read as Variable.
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

// For example, field `a` gives "a", index 2 gives "[2]" and variable `x` gives "[x]".
std::string segment_text(const PathSegmentAst& segment) {
  if (const auto* f = std::get_if<PathSegmentAst::Field>(&segment.node)) return f->name;
  if (const auto* i = std::get_if<PathSegmentAst::Index>(&segment.node)) {
    return "[" + std::to_string(i->index) + "]";
  }
  return "[" + std::get<PathSegmentAst::Variable>(segment.node).name + "]";
}

// The condition an expression stands for once parentheses and pairs of
// `not` are looked through, as the compiler reads it.
const Expr& unwrap(const Expr& expr) {
  // For example, `((not not p))` becomes `p`. A single `not` is kept, and so is `not (not p)`,
  // because the outer operand there is a group.
  const Expr* e = &expr;
  while (true) {
    if (const auto* group = std::get_if<Expr::Group>(&e->node)) {
      e = &*group->inner;
    } else if (const auto* outer = std::get_if<Expr::Not>(&e->node);
               outer && std::holds_alternative<Expr::Not>(outer->operand->node)) {
      e = &*std::get<Expr::Not>(outer->operand->node).operand;
    } else {
      return *e;
    }
  }
}

// The path a conjunction member tests, looking through any number of `not`
// and parentheses; nothing for members that cannot guard a `forall`.
std::optional<PathAst> guard_path(const Expr& member) {
  const Expr* e = &unwrap(member);
  while (const auto* n = std::get_if<Expr::Not>(&e->node)) e = &unwrap(*n->operand);
  return std::visit(
      Overloaded{
          [](const Expr::Compare& c) -> std::optional<PathAst> { return grammar::to_ast(c.path); },
          [](const Expr::Ref& r) -> std::optional<PathAst> { return grammar::to_ast(r.path); },
          [](const Expr::InList& l) -> std::optional<PathAst> { return grammar::to_ast(l.path); },
          [](const Expr::Like& l) -> std::optional<PathAst> { return grammar::to_ast(l.path); },
          [](const Expr::InExpr& i) -> std::optional<PathAst> { return grammar::to_ast(i.container); },
          [](const Expr::PathIn& i) -> std::optional<PathAst> { return grammar::to_ast(*i.container); },
          [](const Expr::HasPrefix& h) -> std::optional<PathAst> { return grammar::to_ast(h.path); },
          [](const Expr::Has& h) -> std::optional<PathAst> {
            // `a has b.c` tests `a.b.c`.
            PathAst path = grammar::to_ast(h.path);
            // The field's segments are appended to the base path, so `a has b.c` yields `a.b.c`.
            for (auto& segment : grammar::to_ast(*h.field).segments) path.segments.push_back(std::move(segment));
            return path;
          },
          [](const auto&) -> std::optional<PathAst> { return std::nullopt; },
      },
      e->node);
}

// The `forall` itself is skipped. For a collection `a.items`, either `has a` (a prefix) or
// `a.items.x == 1` (an extension) guards it.
bool is_guarded(const Expr::And& conjunction, std::size_t forall_index, const PathAst& collection) {
  for (std::size_t j = 0; j < conjunction.operands.size(); ++j) {
    if (j == forall_index) continue;
    const auto path = guard_path(conjunction.operands[j]);
    if (path && (is_path_prefix(*path, collection) || is_path_prefix(collection, *path))) return true;
  }
  return false;
}

void emit_w001(const Expr::Forall& forall, std::string_view rule_name, std::vector<LintWarning>& out) {
  std::string text = render_path_text(grammar::to_ast(forall.path));
  out.push_back(LintWarning{
      std::string(kW001),
      "forall over `" + text + "` is vacuously true when the collection is empty - this may unintentionally grant access",
      "Add a guard: `has " + text + " and forall ...`",
      std::string(rule_name),
      text,
      forall.span,
  });
}

Diagnostic diagnostic_of(const LintWarning& warning) {
  const grammar::SourceSpan& at = warning.forall;
  const Position start{at.start_line - 1, at.start_column - 1};
  Diagnostic d;
  d.range = {start, {start.line, start.character + 6}};
  d.severity = DiagnosticSeverity::Warning;
  d.source = "lirn";
  d.message = warning.message;
  d.code = warning.code;
  // The suggestion and code travel in `data` so that a client can read them back from the
  // diagnostic.
  d.data = nlohmann::json{{"suggestion", warning.suggestion}, {"lint_code", warning.code}};
  return d;
}

}  // namespace

// Segments are joined by '.', index segments included, so `a`, `[0]`, `b` renders as "a.[0].b".
std::string render_path_text(const PathAst& path) {
  std::string out;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    if (i > 0) out += '.';
    out += segment_text(path.segments[i]);
  }
  return out;
}

// An empty path is a prefix of every path, and equal paths are prefixes of each other.
bool is_path_prefix(const PathAst& a, const PathAst& b) {
  if (a.segments.size() > b.segments.size()) return false;
  for (std::size_t i = 0; i < a.segments.size(); ++i) {
    if (!same_segment(a.segments[i], b.segments[i])) return false;
  }
  return true;
}

// Uses an explicit stack instead of recursion, so deep nesting cannot exhaust the call stack.
void check_forall_vacuous(const Expr& expr, std::string_view rule_name, std::vector<LintWarning>& out) {
  // A pending step: examine an expression, or report a `forall` that sits in
  // a conjunction (already judged guarded or not) and then examine its body.
  struct Step {
    const Expr* expr;
    bool guarded = false;
  };
  std::vector<Step> stack{{&unwrap(expr)}};
  while (!stack.empty()) {
    // The step is copied before `pop_back`, because the pop destroys the element a reference would
    // point to.
    const Step step = stack.back();
    stack.pop_back();
    const auto& node = step.expr->node;
    if (const auto* forall = std::get_if<Expr::Forall>(&node)) {
      if (!step.guarded) emit_w001(*forall, rule_name, out);
      // The body is pushed with `guarded` false, so a `forall` nested directly in it is reported
      // unless its own conjunction guards it.
      stack.push_back({&unwrap(*forall->body)});
    } else if (const auto* conj = std::get_if<Expr::And>(&node)) {
      // Pushed in reverse so members are examined in source order.
      for (std::size_t i = conj->operands.size(); i-- > 0;) {
        // Each member is unwrapped first, so a parenthesised `forall` is still recognised. A `not
        // forall` member stays a `not` and is later reached unguarded.
        const Expr& member = unwrap(conj->operands[i]);
        if (const auto* f = std::get_if<Expr::Forall>(&member.node)) {
          stack.push_back({&member, is_guarded(*conj, i, grammar::to_ast(f->path))});
        } else {
          stack.push_back({&member});
        }
      }
    } else if (const auto* disj = std::get_if<Expr::Or>(&node)) {
      // Members of an `or` get no guard, so a `forall` that stands directly in a disjunction is
      // always reported.
      for (std::size_t i = disj->operands.size(); i-- > 0;) stack.push_back({&unwrap(disj->operands[i])});
    } else if (const auto* neg = std::get_if<Expr::Not>(&node)) {
      // A `forall` under a single `not` arrives here without a guard.
      stack.push_back({&unwrap(*neg->operand)});
    }
    // Comparisons, membership, has, like, is, references and `exists`
    // (whose body is deliberately not examined) add nothing.
  }
}

std::vector<LintWarning> lint_items(const std::vector<grammar::TopLevelItem>& items) {
  std::vector<LintWarning> out;
  for (const auto& item : items) {
    const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node);
    // Only rule items that have a body are checked, and warnings follow the items' order.
    if (rule && rule->def.body) check_forall_vacuous(rule->def.body->expr, grammar::rule_name(rule->def), out);
  }
  return out;
}

std::vector<Diagnostic> lint_diagnostics(const std::vector<grammar::TopLevelItem>& items) {
  std::vector<Diagnostic> out;
  for (const auto& warning : lint_items(items)) out.push_back(diagnostic_of(warning));
  return out;
}

std::vector<Diagnostic> lint_diagnostics(const grammar::GrammarParse& parse, std::string_view /*text*/) {
  // Without a parsed program there is nothing to lint; the text is not used.
  if (!parse.program) return {};
  return lint_diagnostics(parse.program->items);
}

}  // namespace lirn
