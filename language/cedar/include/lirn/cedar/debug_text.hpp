// Debug texts of Cedar tokens and tree nodes. Error messages embed them
// ("Expected RParen, found Comma"), so their layout is fixed: variant names,
// fields in parentheses or as `name: value`, strings quoted and escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lirn/cedar/ast.hpp"
#include "lirn/cedar/token.hpp"

namespace lirn::cedar {

std::string debug_text(const Token& token);
std::string debug_text(std::string_view text);  // quoted and escaped
std::string debug_text(const std::vector<std::string>& segments);
std::string debug_text(const CedarEntityRef& entity);
std::string debug_text(const CedarExpr& expr);
std::string debug_text(const CedarScopeConstraint& constraint);
std::string debug_text(const CedarActionConstraint& constraint);
std::string debug_text(const CedarPolicy& policy);
std::string debug_text(const CedarPolicySet& policy_set);

}  // namespace lirn::cedar
