#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/text/positions.hpp"
#include "lirn/text/lines.hpp"

#include <utility>

#include "lirn/ide/lint.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/position_index.hpp"
#include "expr_walk.hpp"
#include "semantic_diagnostics/checks.hpp"

namespace lirn {

using namespace semantic_detail;

// ---- expressions -----------------------------------------------------------

void check_grammar_expr_field_access(const grammar::Expr& expr, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out) {
  using E = grammar::Expr;
  const auto check_path = [&](const grammar::Path& path) {
    check_grammar_path_field_access(path, positions, tables, guards, out);
  };
  walk_conditions(expr, [&](const E& current) {
    if (const auto* is_type = std::get_if<E::IsType>(&current.node)) {
      // A guard names a type; its path is the head it guards.
      if (is_type->path.segments.empty()) check_type_guard(is_type->path, is_type->type_name, positions, tables, out);
    } else if (!std::holds_alternative<E::Has>(current.node) && !std::holds_alternative<E::HasPrefix>(current.node)) {
      // `has` asks whether a field is there: reading one that is not is its point.
      for_each_path(current, check_path);
    }
    if (const auto* compare = std::get_if<E::Compare>(&current.node)) {
      check_comparison(*compare, positions, tables, guards, out);
    }
    return true;
  });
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
      const TypeGuards guards = assert_guards(*assert_item->def, tables);
      check_grammar_expr_field_access(assert_item->def->body.expr, positions, tables, guards, out);
    }
  }
  for (auto& lint : lint_diagnostics(items)) out.push_back(std::move(lint));
  return out;
}

}  // namespace lirn
