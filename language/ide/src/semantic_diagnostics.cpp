#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/text/positions.hpp"
#include "lirn/text/lines.hpp"

#include <utility>

#include "lirn/ide/lint.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/position_index.hpp"
#include "semantic_diagnostics/checks.hpp"

namespace lirn {

using namespace semantic_detail;

// ---- expressions -----------------------------------------------------------

void check_grammar_expr_field_access(const grammar::Expr& expr, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out) {
  std::vector<const grammar::Expr*> stack{&expr};
  const auto push = [&](const grammar::Owned<grammar::Expr>& child) {
    if (child.has_value()) stack.push_back(&*child);
  };
  const auto check_path = [&](const grammar::Path& path) {
    check_grammar_path_field_access(path, positions, tables, guards, out);
  };
  const auto check_pattern_path = [&](const grammar::Pattern& pattern) {
    if (const auto* ref = std::get_if<grammar::Pattern::PathRef>(&pattern.node)) check_path(ref->path);
  };
  while (!stack.empty()) {
    const grammar::Expr* current = stack.back();
    stack.pop_back();
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, grammar::Expr::Or> || std::is_same_v<E, grammar::Expr::And>) {
            // Pushed last to first, so the first operand's findings come first.
            for (auto it = e.operands.rbegin(); it != e.operands.rend(); ++it) stack.push_back(&*it);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Not>) {
            push(e.operand);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Group>) {
            push(e.inner);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Compare>) {
            check_path(e.path);
            check_pattern_path(e.pattern);
            check_comparison(e, positions, tables, guards, out);
          } else if constexpr (std::is_same_v<E, grammar::Expr::InExpr>) {
            check_path(e.container);
            check_pattern_path(e.element);
          } else if constexpr (std::is_same_v<E, grammar::Expr::PathIn>) {
            check_path(e.container);
            check_path(e.element);
          } else if constexpr (std::is_same_v<E, grammar::Expr::InList>) {
            check_path(e.path);
            for (const auto& item : e.values) check_pattern_path(item.value);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Like>) {
            check_path(e.path);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Forall> ||
                               std::is_same_v<E, grammar::Expr::Exists>) {
            check_path(e.path);
            push(e.body);
          } else if constexpr (std::is_same_v<E, grammar::Expr::IsType>) {
            if (e.path.segments.empty()) check_type_guard(e.path, e.type_name, positions, tables, out);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Ref>) {
            check_path(e.path);
          }
        },
        current->node);
  }
}

// The schema the checks see: the imported declarations first, so the file's
// own ones replace them. Only the modules are copied; the tables read nothing else.
static Program with_imports(const Program& program, const std::vector<ModuleDef>& imported_modules) {
  Program schema;
  schema.modules = imported_modules;
  schema.modules.insert(schema.modules.end(), program.modules.begin(), program.modules.end());
  return schema;
}

// ---- entry point -----------------------------------------------------------

std::vector<Diagnostic> semantic_diagnostics(std::string_view text,
                                             const std::vector<grammar::TopLevelItem>& items,
                                             const std::vector<ModuleDef>& imported_modules) {
  return semantic_diagnostics(text, items, Parser::parse_with_tests(text), imported_modules);
}

std::vector<Diagnostic> semantic_diagnostics(std::string_view text, const std::vector<grammar::TopLevelItem>& items,
                                             const tl::expected<Program, ParseError>& program,
                                             const std::vector<ModuleDef>& imported_modules) {
  if (!program) {
    const ParseError& error = program.error();
    const std::uint32_t line = error.line > 0 ? error.line - 1 : 0;
    const std::uint32_t column = error.column > 0 ? error.column - 1 : 0;
    // The parser counts columns in characters; the range covers the one
    // character where it stopped, in bytes.
    const auto lines = split_lines(text);
    const std::string_view line_text = line < lines.size() ? lines[line] : std::string_view();
    return {make_diagnostic(Range{{line, byte_column(line_text, column)}, {line, byte_column(line_text, column + 1)}},
                            DiagnosticSeverity::Error, error.message)};
  }
  std::vector<Diagnostic> out;
  // One index for every position placed below: converting each from the
  // start of the text made large files quadratic.
  const PositionIndex positions(text);
  check_unknown_expected_rules(items, positions, out);
  const Program merged = imported_modules.empty() ? Program{} : with_imports(*program, imported_modules);
  const SchemaTables tables = build_schema_tables(imported_modules.empty() ? *program : merged);
  for (const auto& item : items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      if (!rule->def.body) continue;
      const grammar::Expr& body = rule->def.body->expr;
      check_grammar_expr_field_access(body, positions, tables, collect_grammar_is_type_guards(body), out);
    } else if (const auto* assert_item = std::get_if<grammar::TopLevelItem::Assert>(&item.node)) {
      const TypeGuards guards = assert_guards(assert_item->def, tables);
      check_grammar_expr_field_access(assert_item->def.body.expr, positions, tables, guards, out);
    }
  }
  for (auto& lint : lint_diagnostics(items)) out.push_back(std::move(lint));
  return out;
}

}  // namespace lirn
