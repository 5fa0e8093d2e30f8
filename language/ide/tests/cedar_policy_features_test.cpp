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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = cedar_parse_diagnostics(c.text);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].range, c.expected[i].range);
      EXPECT_EQ(got[i].severity, c.expected[i].severity);
      EXPECT_EQ(got[i].source, c.expected[i].source);
      EXPECT_EQ(got[i].message, c.expected[i].message);
      EXPECT_FALSE(got[i].code.has_value());
    }
  }
}

TEST(CedarConvert, SourceTextOrErrorText) {
  const auto ok = convert_cedar_to_lirn("permit(principal, action, resource);");
  ASSERT_TRUE(ok.has_value());
  EXPECT_NE(ok->find("allow"), std::string::npos);

  const auto bad = convert_cedar_to_lirn("permit(principal, action, resource);\npermit(principal action, resource);");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "Failed to convert: ImportError at line 2: Expected Comma, found Action");
}

// ---- outlines ----------------------------------------------------------------

TEST(CedarDocumentSymbols, OnePolicyPerEntryOnItsEffectLine) {
  const Annotations a(
      "$p0[[permit(principal, action, resource);]]\n"
      "\n"
      "// the line search is a plain substring test, so it finds this\n"
      "$p1[[// forbid(principal, action, resource);]]\n"
      "forbid(principal, action, resource)\n"
      "unless { context.ok };\n"
      "@id(\"readers\")\n"
      "$p2[[permit(principal, action, resource);]]\n");
  const auto symbols = cedar_document_symbols(a.code());
  ASSERT_EQ(symbols.size(), 3u);
  struct Expected {
    const char* name;
    const char* detail;
    const char* range;
  };
  const Expected expected[] = {
      {"policy_0", "permit policy", "p0"}, {"policy_1", "forbid policy", "p1"}, {"readers", "permit policy", "p2"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const Range range = a.range(expected[i].range, Column::Bytes);
    EXPECT_EQ(symbols[i].name, expected[i].name);
    EXPECT_EQ(symbols[i].detail, expected[i].detail);
    EXPECT_EQ(symbols[i].kind, SymbolKind::Function);
    EXPECT_EQ(symbols[i].range, range);
    EXPECT_EQ(symbols[i].selection_range, (Range{range.start, {range.start.line, std::uint32_t(symbols[i].name.size())}}));
    EXPECT_FALSE(symbols[i].children.has_value());
  }
}

TEST(CedarDocumentSymbols, NamesLinesAndFallbacks) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      // The keyword line must hold "principal" or "(": a policy split after
      // its keyword falls back to line 0 with an empty range.
      {"permit\n  (principal, action, resource);", {"policy_0"}, {R(0, 0, 0, 0)}},
      // The search goes on after the last line found.
      {"permit(principal, action, resource); permit(principal, action, resource);\npermit (\n principal,action,resource);",
       {"policy_0", "policy_1", "policy_2"},
       {R(0, 0, 0, 73), R(1, 0, 1, 8), R(0, 0, 0, 0)}},
      // An id annotation without a value, or after another one, does not name.
      {"@id @id(\"x\") permit(principal, action, resource);", {"policy_0"}, {R(0, 0, 0, 49)}},
      {"@advice(\"a\") @id(\"x\") @id(\"y\") forbid(principal, action, resource);", {"x"}, {R(0, 0, 0, 67)}},
      // Text the hand-written parser rejects has no outline.
      {"permit(principal, action resource);", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto symbols = cedar_document_symbols(c.text);
    ASSERT_EQ(symbols.size(), c.names.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      EXPECT_EQ(symbols[i].name, c.names[i]);
      EXPECT_EQ(symbols[i].range, c.ranges[i]);
      // The selection never leaves the range.
      EXPECT_FALSE(symbols[i].selection_range.end > symbols[i].range.end);
    }
  }
}

}  // namespace
}  // namespace lirn
