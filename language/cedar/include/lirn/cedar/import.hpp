// Conversion of Cedar policy files into Lirn: every Cedar policy becomes one
// Lirn rule whose conditions restate the Cedar scope and clauses over Lirn
// paths, plus a printer for the resulting rules. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/syntax/ast.hpp"
#include "lirn/cedar/ast.hpp"

namespace lirn::cedar {

// Why a Cedar text could not be converted. Only Cedar syntax errors carry a
// line; conversion errors have none.
struct ImportError {
  std::string message;
  std::optional<std::uint64_t> line;
};

// "ImportError at line {line}: {message}" or "ImportError: {message}".
std::string display_text(const ImportError& error);

// One Lirn rule per Cedar policy, in source order. Fails when a policy has
// no Lirn counterpart, including conditions that Lirn text cannot express,
// so that a successful result always prints as Lirn that reads back.
tl::expected<Program, ImportError> from_cedar(std::string_view text);
// The same for policies already parsed, so a caller that has parsed the text
// for its own reasons does not parse it again.
tl::expected<Program, ImportError> from_cedar(const CedarPolicySet& policies);

// Why the `index`-th policy of a file (counted from 0, which names it when it
// has no `@id`) does not convert, or nothing when it does: what from_cedar
// checks for that policy, without keeping the rule.
std::optional<ImportError> conversion_error(const CedarPolicy& policy, std::size_t index);

// from_cedar, printed as Lirn source text.
tl::expected<std::string, ImportError> from_cedar_to_source(std::string_view text);

// One Cedar expression used as a condition.
tl::expected<ExprAst, ImportError> convert_expr(const CedarExpr& expr);

// Operands of a chain of directly nested `&&` / `||` nodes, left to right.
std::vector<const CedarExpr*> flatten_and(const CedarExpr& expr);
std::vector<const CedarExpr*> flatten_or(const CedarExpr& expr);

tl::expected<PathAst, ImportError> expr_to_path(const CedarExpr& expr);
tl::expected<PatternAst, ImportError> expr_to_pattern(const CedarExpr& expr);
// Value of a constant integer expression (wrapping arithmetic), if it is one.
std::optional<std::int64_t> expr_to_i64(const CedarExpr& expr);
tl::expected<ExprAst, ImportError> convert_method_call(const CedarExpr::MethodCall& call);
tl::expected<PathAst, ImportError> extfun_to_path(const CedarExpr& expr, std::string_view function);
tl::expected<std::string, ImportError> extfun_to_literal(const CedarExpr& expr,
                                                         std::string_view function);

// Printers of the converted rules.
std::string format_expr(const ExprAst& expr, std::size_t level);
std::string format_pattern(const PatternAst& pattern);
std::string path_to_string(const PathAst& path);
std::string format_rule(const RuleAst& rule);

}  // namespace lirn::cedar
