// Shared by the conversion and its printer: how names and strings are
// written as Lirn text, and the check that a converted rule can be written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lirn/syntax/ast.hpp"
#include "lirn/cedar/import.hpp"

namespace lirn::cedar::detail {

// A Lirn string literal: quotes, with `"`, `\`, line feed, carriage return
// and tab escaped so it reads back as the same text.
std::string quote_lirn_string(std::string_view text);

// True when `name` reads back as one Lirn path name (an identifier, or one of
// the keywords the Lirn parser accepts as names).
bool is_lirn_path_name(std::string_view name);

// A rule name as written after `allow`/`deny`: bare when it reads back as the
// same name, quoted otherwise.
std::string write_rule_name(std::string_view name);

// The reason `rule` cannot be written as Lirn text that reads back with the
// same meaning, or nothing when it can.
std::optional<ImportError> check_writable(const RuleAst& rule);

}  // namespace lirn::cedar::detail
