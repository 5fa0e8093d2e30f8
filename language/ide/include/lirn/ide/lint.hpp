// The lint W001: a `forall` in a rule body with no condition on the same
// collection beside it, which holds vacuously for an empty collection and so
// may grant access by accident. Works on the hand-written parser's syntax
// tree and on the raw text. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

inline constexpr std::string_view kW001 = "W001";

struct LintWarning {
  std::string code;
  std::string message;
  std::optional<std::string> suggestion;
  std::string rule_name;
  std::string path_text;
  friend bool operator==(const LintWarning&, const LintWarning&) = default;
};

// A path as the lint prints it: the first segment as its name, "[n]" or
// "[name]"; each further one as "." followed by the same ("items.[0]").
std::string render_path_text(const PathAst& path);

// True when `a` has no more segments than `b` and each of its segments
// equals the one of `b` at the same position (same kind, same name or index).
bool is_path_prefix(const PathAst& a, const PathAst& b);

// Appends one W001 warning for a `forall` over `path` in rule `rule_name`.
void emit_w001(const PathAst& path, std::string_view rule_name, std::vector<LintWarning>& out);

// Appends a warning for every `forall` in `expr` that no other member of its
// conjunction guards (a condition whose path is a prefix of the collection
// path, or has it as a prefix). `exists` bodies are not examined. Walks with
// an explicit stack, so nesting depth costs no native stack.
void check_forall_vacuous(const ExprAst& expr, std::string_view rule_name, std::vector<LintWarning>& out);

// The warnings of every rule that has a body, in rule order.
std::vector<LintWarning> lint_program(const Program& program);

// Byte offset of the first occurrence of `keyword` " " `rule_name` in `text`
// at or after `from` that is not merely the start of a longer name (the
// character after it is not a letter, digit or "_"), or nothing.
std::optional<std::size_t> find_rule_header(std::string_view text, std::string_view keyword,
                                            std::string_view rule_name, std::size_t from = 0);

// The warnings of `program` as editor diagnostics over `text` (source "lirn",
// severity Warning, code "W001", data {"suggestion", "lint_code"}). Each one
// covers the first "forall" after its rule's header, six bytes long,
// columns in bytes; line 0, columns 0 to 6 when either is not found.
std::vector<Diagnostic> lint_diagnostics(std::string_view text, const Program& program);

}  // namespace lirn
