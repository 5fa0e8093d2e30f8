// The lint W001: a `forall` in a rule body with no condition on the same
// collection beside it, which holds vacuously for an empty collection and so
// may grant access by accident. Works on the grammar's records, whose spans
// place each finding on its own `forall`. Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

inline constexpr std::string_view kW001 = "W001";

struct LintWarning {
  std::string code;
  std::string message;
  std::string suggestion;
  std::string rule_name;
  std::string path_text;
  grammar::SourceSpan forall;  // the reported `forall`, keyword to end of body
  friend bool operator==(const LintWarning&, const LintWarning&) = default;
};

// A path as the lint prints it: the first segment as its name, "[n]" or
// "[name]"; each further one as "." followed by the same ("items.[0]").
std::string render_path_text(const PathAst& path);

// True when `a` has no more segments than `b` and each of its segments
// equals the one of `b` at the same position (same kind, same name or index).
bool is_path_prefix(const PathAst& a, const PathAst& b);

// Appends a warning for every `forall` in `expr` that no other member of its
// conjunction guards (a condition whose path is a prefix of the collection
// path, or has it as a prefix). Parentheses do not count as a level, nor
// does `not not`; `exists` bodies are not examined. Walks with an explicit
// stack, so nesting depth costs no native stack.
void check_forall_vacuous(const grammar::Expr& expr, std::string_view rule_name, std::vector<LintWarning>& out);

// The warnings of every rule that has a body, in rule order.
std::vector<LintWarning> lint_items(const std::vector<grammar::TopLevelItem>& items);

// The warnings as editor diagnostics (source "lirn", severity Warning, code
// "W001", data {"suggestion", "lint_code"}), each covering the six bytes of
// its `forall` keyword; columns in bytes.
std::vector<Diagnostic> lint_diagnostics(const std::vector<grammar::TopLevelItem>& items);

// The same for a grammar parse; none when it has no records. `text` is the
// parsed text; the records already hold every place.
std::vector<Diagnostic> lint_diagnostics(const grammar::GrammarParse& parse, std::string_view text);

}  // namespace lirn
