// The compiler: Lirn source (or its syntax tree) to a Policy of rules with
// compiled condition trees. Assertions are inlined at every use and `is TYPE`
// checks take the declared type's shape. Pure functions; the result refers to
// nothing of the source or the syntax tree.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/parse_error.hpp"
#include "lirn/semantics/pattern.hpp"
#include "lirn/semantics/rule.hpp"
#include "lirn/syntax/schema.hpp"
#include "lirn/semantics/type_registry.hpp"

namespace lirn {

// Assertion name to its body; the bodies are borrowed from the Program.
using AssertionMap = std::map<std::string, const ExprAst*, std::less<>>;
// Names of the assertions being expanded along the current chain.
using VisitingSet = std::set<std::string, std::less<>>;

// Inlined assertions can nest condition trees far deeper than the parser
// allows in one expression, and repeated uses multiply their size; both are
// capped so a compiled tree can always be evaluated and destroyed safely.
inline constexpr std::size_t kMaxConditionDepth = 1024;
inline constexpr std::size_t kMaxConditionNodes = 1'000'000;

// Parses the text (test blocks skipped) and compiles it. Parse errors come
// back unchanged; compile errors have no token and position 0, 0.
tl::expected<Policy, ParseError> compile(std::string_view source);

tl::expected<Policy, ParseError> compile_program(const Program& program);

// The program's assertions by name; of several with one name the last wins.
AssertionMap assertion_map(const Program& program);

// One rule, adding the conditions it compiles to `nodes`: a policy fails as
// soon as the count over all its rules passes kMaxConditionNodes, so a rule
// compiled alone (from zero) also tells what it adds to that sum.
tl::expected<Rule, ParseError> compile_rule(const RuleAst& rule, const AssertionMap& asserts,
                                            const TypeRegistry& registry, std::size_t& nodes);

// One condition. `visiting` is changed while an assertion is expanded and
// restored afterwards.
tl::expected<ConditionExpr, ParseError> compile_expr_inner(const ExprAst& expr,
                                                           const AssertionMap& asserts,
                                                           const TypeRegistry& registry,
                                                           VisitingSet& visiting);

Pattern compile_pattern(const PatternAst& pattern);

// The name this comparison refers to if an assertion of that name exists
// (a bare identifier reads as `NAME == true`), or nothing.
const std::string* assertion_reference(const ExprAst::Compare& compare);

}  // namespace lirn
