/*
 * Tests the hand-written Cedar policy parser's diagnostics, conversion of policy text to Lirn, and
 * the policy outline. Diagnostics are compared field by field against ranges in zero-based lines
 * and columns. The outline test marks each policy's whole range and its selection with Annotations
 * in byte columns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

// Builds a Range from a start line and column and an end line and column.
Range R(std::uint32_t l1, std::uint32_t c1, std::uint32_t l2, std::uint32_t c2) {
  return {{l1, c1}, {l2, c2}};
}

// ---- hand-written parser and conversion --------------------------------------

TEST(CedarParseDiagnostics, ParserErrorThenConversionWarning) {
  struct Case {
    std::string text;
    std::vector<Diagnostic> expected;
  };
  const Case cases[] = {
      {"permit(principal, action, resource);", {}},
      {"", {}},
      // The range runs eleven columns on from the error's column.
      {"\n\npermit(principal, action resource);",
       {{R(2, 25, 2, 36), DiagnosticSeverity::Error, "cedar", "Expected Comma, found Resource", {}, {}}}},
      // Columns count characters, not bytes.
      {"// \xC3\xA9\xC3\xA9\npermit(principal, action resource);",
       {{R(1, 25, 1, 36), DiagnosticSeverity::Error, "cedar", "Expected Comma, found Resource", {}, {}}}},
      {"permit(principal == ?principal, action, resource);",
       {{R(0, 0, 0, 80), DiagnosticSeverity::Warning, "cedar", "Lirn import: Template slot '?principal' not supported",
         {}, {}}}},
      // A syntax error in a later policy wins over an earlier refusal.
      {"permit(principal == ?principal, action, resource);\npermit(principal action, resource);",
       {{R(1, 17, 1, 28), DiagnosticSeverity::Error, "cedar", "Expected Comma, found Action", {}, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = cedar_parse_diagnostics(c.text);
    // The sizes must match exactly, so an extra warning beside an error fails the case.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].range, c.expected[i].range);
      EXPECT_EQ(got[i].severity, c.expected[i].severity);
      EXPECT_EQ(got[i].source, c.expected[i].source);
      EXPECT_EQ(got[i].message, c.expected[i].message);
      // No diagnostic here carries a code.
      EXPECT_FALSE(got[i].code.has_value());
    }
  }
}

TEST(CedarConvert, SourceTextOrErrorText) {
  const auto ok = convert_cedar_to_lirn("permit(principal, action, resource);");
  ASSERT_TRUE(ok.has_value());
  // Success yields Lirn source; a permit policy converts to text containing "allow".
  EXPECT_NE(ok->find("allow"), std::string::npos);

  const auto bad = convert_cedar_to_lirn("permit(principal, action, resource);\npermit(principal action, resource);");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "Failed to convert: ImportError at line 2: Expected Comma, found Action");
}

// ---- outlines ----------------------------------------------------------------

// Each entry covers its whole policy and selects the id's text or the effect
// keyword, wherever the policy's lines are broken; a policy in a comment, two
// policies on one line and non-ASCII text before an id place nothing wrong.
TEST(CedarDocumentSymbols, EntriesCoverTheirPolicies) {
  const Annotations a(
      "$p0[[$s0[[permit]](principal, action, resource);]]\n"
      "// forbid(principal, action, resource);\n"
      "$p1[[$s1[[forbid]](principal, action, resource)\n"
      "unless { context.ok };]]\n"
      "$p2[[@advice(\"\xC3\xA9\xF0\x9F\x98\x80\") @id(\"$s2[[read\\u{e9}rs]]\")\n"
      "permit(principal, action, resource);]]$p3[[$s3[[permit]]\n"
      "  (\n principal,action,resource);]]\n"
      "$p4[[@id $s4[[forbid]](principal, action, resource);]]\n");
  const auto symbols = cedar_document_symbols(a.code());
  struct Expected {
    const char* name;
    const char* detail;
    const char* range;
    const char* selection;
  };
  // Indexes count every policy in order, including the one named by its id, so the fourth policy
  // is policy_3.
  const Expected expected[] = {{"policy_0", "permit policy", "p0", "s0"},
                               {"policy_1", "forbid policy", "p1", "s1"},
                               {"read\xC3\xA9rs", "permit policy", "p2", "s2"},
                               {"policy_3", "permit policy", "p3", "s3"},
                               {"policy_4", "forbid policy", "p4", "s4"}};
  ASSERT_EQ(symbols.size(), std::size(expected));
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(symbols[i].name, expected[i].name);
    EXPECT_EQ(symbols[i].detail, expected[i].detail);
    EXPECT_EQ(symbols[i].kind, SymbolKind::Function);
    EXPECT_EQ(symbols[i].range, a.range(expected[i].range, Column::Bytes));
    EXPECT_EQ(symbols[i].selection_range, a.range(expected[i].selection, Column::Bytes));
    EXPECT_FALSE(symbols[i].children.has_value());
  }
}

TEST(CedarDocumentSymbols, TextTheParserRejectsHasNoOutline) {
  // Text the parser rejects gives no entries, and empty text gives none either.
  EXPECT_TRUE(cedar_document_symbols("permit(principal, action resource);").empty());
  EXPECT_TRUE(cedar_document_symbols("").empty());
}

}  // namespace
}  // namespace lirn
