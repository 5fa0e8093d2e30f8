/*
 * Tests that document_diagnostics chooses, by document kind, which analyses produce the list for a
 * text. In these Cedar policy cases, the hand-written parser's errors stand alone, and the
 * grammar's list is used when only the grammar refuses. A lone conversion warning is shown
 * alongside the grammar's errors. Schemas get parse errors, or the schema checks when they parse,
 * and rule files get the rule parser's diagnostics.
 */
#include "lirn/ide/document_diagnostics.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_checks.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn {
namespace {

// Only source and message are compared, so ranges and severities are left out of the comparison.
std::vector<std::string> summary(const std::vector<Diagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const auto& d : diagnostics) out.push_back(d.source + ": " + d.message);
  return out;
}

TEST(DocumentDiagnostics, PicksTheAnalysesOfTheKind) {
  // Reported by both Cedar analyses: only the hand-written parser's list.
  const std::string both = "permit(principal, action resource);";
  // Accepted by the hand-written parser, refused by the grammar (Cedar has
  // no block comments).
  const std::string grammar_only = "permit(principal, action, resource) /* c */;";
  // A conversion warning and a grammar error: the warning hides nothing.
  const std::string warned = "permit(principal == ?principal, action, resource) /* c */;";
  const std::string schema = "entity User {";
  const std::string schema_warning = "entity User in [Nobody];";
  const std::string lirn = "allow r if principal.role == ;";
  // These checks pin down what each sample exercises, so a change in either Cedar parser fails
  // here rather than as a misleading mismatch below.
  ASSERT_FALSE(cedar_parse_diagnostics(both).empty());
  ASSERT_FALSE(cedar_ts_parse_diagnostics(both).empty());
  ASSERT_TRUE(cedar_parse_diagnostics(grammar_only).empty());
  ASSERT_EQ(cedar_parse_diagnostics(warned).size(), 1u);

  // Takes a by value and appends b, returning the concatenation without altering the caller's
  // lists.
  auto joined = [](std::vector<Diagnostic> a, const std::vector<Diagnostic>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    DocumentKind kind;
    // Refers to one of the strings above, which outlive the case array.
    const std::string& text;
    std::vector<Diagnostic> expected;
  };
  const Case cases[] = {
      {DocumentKind::CedarPolicy, both, cedar_parse_diagnostics(both)},
      {DocumentKind::CedarPolicy, grammar_only, cedar_ts_parse_diagnostics(grammar_only)},
      {DocumentKind::CedarPolicy, warned, joined(cedar_parse_diagnostics(warned), cedar_ts_parse_diagnostics(warned))},
      {DocumentKind::CedarSchema, schema, cedarschema_parse_diagnostics(schema)},
      {DocumentKind::CedarSchema, schema_warning, cedarschema_check_diagnostics(schema_warning)},
      {DocumentKind::Lirn, lirn, parse_diagnostics(lirn)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty expectation would let a kind that reports nothing pass unnoticed.
    EXPECT_FALSE(c.expected.empty());
    EXPECT_EQ(summary(document_diagnostics(c.kind, c.text)), summary(c.expected));
  }
}

}  // namespace
}  // namespace lirn
