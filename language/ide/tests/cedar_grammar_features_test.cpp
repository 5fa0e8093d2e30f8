/*
 * Tests diagnostics from the generated Cedar policy and schema grammars, the schema outline, and
 * how the Cedar functions behave on very deep or very long input. Expected ranges are written as
 * [[...]] or $name[[...]] markup, which Annotations strips from the code and turns into ranges in
 * byte columns. Policy cases compare messages in order and then each marked range. Schema cases
 * only check whether any error appears. The hostile-input test sets which component must report
 * each kind of depth.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

// Keeps only the messages, so a case's expected list pins both the count and the order of
// diagnostics.
std::vector<std::string> messages(const std::vector<Diagnostic>& diags) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diags) out.push_back(d.message);
  return out;
}

// ---- generated grammars ------------------------------------------------------

TEST(CedarGrammarDiagnostics, PolicyGrammarErrors) {
  struct Case {
    std::string marked;  // [[...]] marks each expected range, in characters
    std::vector<std::string> messages;
  };
  // The non-ASCII case puts the two bytes of é before the error, so the expected column is two
  // bytes further than the character count.
  const Case cases[] = {
      {"", {}},
      {"// permit(principal, action resource) when { is User };\n", {}},
      {"permit(principal, action, resource) // when { is User }\n;", {}},
      {"@id(\"a\") @advice permit(principal, action, resource);", {}},
      {"permit(principal is User in ?principal, action, resource) when { principal has a.b && context.x is T };", {}},
      {"permit(principal, action, resource) when { principal has a.b[[()]] };", {"Parse error"}},
      // A missing `;` is the policy parser's to report (see below).
      {"permit(principal, action, resource)", {}},
      // A `//` inside a string starts no comment that could hide an error.
      {"permit(principal, action, resource) when { context.u == \"http://x\" [[)]] };", {"Parse error"}},
      // Columns count bytes.
      {"permit(principal, action, resource) when { \"\xC3\xA9\" has a.b[[()]] };", {"Parse error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations a(c.marked);
    const auto got = cedar_ts_parse_diagnostics(a.code());
    EXPECT_EQ(messages(got), c.messages);
    // Unnamed [[...]] ranges come back in order of appearance. The loop stops at the shorter list,
    // so a wrong count is caught by the message comparison above, not here.
    const auto ranges = a.ranges("", Column::Bytes);
    for (std::size_t i = 0; i < got.size() && i < ranges.size(); ++i) {
      EXPECT_EQ(got[i].range, ranges[i]);
      EXPECT_EQ(got[i].source, "lirn");
      EXPECT_EQ(got[i].severity, DiagnosticSeverity::Error);
    }
  }
}

TEST(CedarGrammarDiagnostics, SchemaGrammarErrors) {
  struct Case {
    std::string text;
    bool has_errors;
  };
  // has_errors only says whether any diagnostic appears, not how many or where.
  const Case cases[] = {
      {"", false},
      {"// entity only in a comment [\n// and = more\n", false},
      {"entity User, Admin in [Group] { name: String, age?: Long };", false},
      {"namespace App { entity User; action \"view\" appliesTo { principal: User, resource: User }; }", false},
      {"action view appliesTo { principal: [User, Admin], resource: R, };", false},
      {"@doc(\"x\") entity A in [B] = { @a x: Set<Long>, } tags String; entity B; entity C enum [\"c\"];", false},
      {"action view appliesTo { principal: User resource: User };", true},
      {"namespace A { namespace B {} }", true},
      {"entity A { x: Set<Long>,, };", true},
      {"@doc(\"see http://x\") entity A { x: Long,, };", true},
      {"@doc(\"a \\\" // b\") entity A; // note ,,\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto got = cedarschema_parse_diagnostics(c.text);
    EXPECT_EQ(!got.empty(), c.has_errors);
    for (const Diagnostic& d : got) EXPECT_EQ(d.source, "lirn");
  }
}

// ---- schema outline -----------------------------------------------------------

TEST(CedarSchemaSymbols, NamespaceWithChildren) {
  // $x[[...]] marks a symbol's whole declaration, and $xn[[...]] marks its name. expect_symbol
  // finds the name range by appending "n" to the marker.
  const Annotations a(
      "$ns[[namespace $nsn[[App]] {\n"
      "  $user[[entity $usern[[User]];]]\n"
      "  $view[[action $viewn[[\"view\"]] appliesTo { principal: User, resource: User };]]\n"
      "  $email[[type $emailn[[Email]] = String;]]\n"
      "}]]\n"
      "$empty[[namespace $emptyn[[Empty]] {}]]\n"
      "$top[[entity $topn[[Top]], $othern[[Other]] in [App::User];]]\n"
      "$color[[entity $colorn[[Color]] enum [\"red\"];]]\n"
      "$tagged[[entity $taggedn[[Tagged]] tags String;]]\n");
  const auto symbols = cedarschema_document_symbols(a.code());
  // The six top-level entries are App, Empty, Top, Other, Color and Tagged, because "entity Top,
  // Other" yields two entries.
  ASSERT_EQ(symbols.size(), 6u);
  const auto expect_symbol = [&](const DocumentSymbol& s, const char* name, const char* detail, SymbolKind kind,
                                 const std::string& marker) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.detail, detail);
    EXPECT_EQ(s.kind, kind);
    EXPECT_EQ(s.range, a.range(marker, Column::Bytes));
    EXPECT_EQ(s.selection_range, a.range(marker + "n", Column::Bytes));
  };
  expect_symbol(symbols[0], "App", "namespace", SymbolKind::Namespace, "ns");
  ASSERT_TRUE(symbols[0].children.has_value());
  ASSERT_EQ(symbols[0].children->size(), 3u);
  expect_symbol((*symbols[0].children)[0], "User", "entity", SymbolKind::Class, "user");
  expect_symbol((*symbols[0].children)[1], "\"view\"", "action", SymbolKind::Event, "view");
  expect_symbol((*symbols[0].children)[2], "Email", "common type", SymbolKind::TypeParameter, "email");
  expect_symbol(symbols[1], "Empty", "namespace", SymbolKind::Namespace, "empty");
  // An empty namespace has no children list at all rather than an empty one.
  EXPECT_FALSE(symbols[1].children.has_value());
  expect_symbol(symbols[2], "Top", "entity", SymbolKind::Class, "top");
  // Only Other's name and name range are pinned, not its full range or detail.
  EXPECT_EQ(symbols[3].name, "Other");
  EXPECT_EQ(symbols[3].selection_range, a.range("othern", Column::Bytes));
  expect_symbol(symbols[4], "Color", "enum entity", SymbolKind::Enum, "color");
  expect_symbol(symbols[5], "Tagged", "entity with tags", SymbolKind::Class, "tagged");
}

TEST(CedarSchemaSymbols, SyntaxErrorsEmptyTheOutline) {
  // A syntax error anywhere empties the whole outline, even though the first entity alone is
  // valid.
  for (const std::string text : {"entity User;\nentity A { x: Long,, };", ""}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(cedarschema_document_symbols(text).empty());
  }
}

// The grammar reads a policy without its `;` (so a missing one costs no
// error recovery over the rest of the file); the policy parser reports it.
TEST(CedarGrammarDiagnostics, MissingSemicolonIsReportedByTheParser) {
  const std::string text = "permit(principal, action, resource) when { true }\nforbid(principal, action, resource);";
  // The grammar accepts the first policy without its `;`, so only the hand-written parser's
  // diagnostics flag it.
  EXPECT_TRUE(cedar_ts_parse_diagnostics(text).empty());
  const auto from_parser = cedar_parse_diagnostics(text);
  ASSERT_FALSE(from_parser.empty());
  EXPECT_EQ(from_parser.front().severity, DiagnosticSeverity::Error);
}

// ---- hostile input -----------------------------------------------------------

TEST(CedarFeatures, DeepNestingIsHandled) {
  // There are 20000 unclosed parentheses. Every policy function must report failure, and the
  // outline and conversion must give nothing.
  const std::string depth(20000, '(');
  const std::string policy = "permit(principal, action, resource) when { " + depth + "1";
  EXPECT_FALSE(cedar_parse_diagnostics(policy).empty());
  EXPECT_FALSE(cedar_ts_parse_diagnostics(policy).empty());
  EXPECT_TRUE(cedar_document_symbols(policy).empty());
  EXPECT_FALSE(convert_cedar_to_lirn(policy).has_value());

  // Well-formed but deeper than the record builder goes: reported, no crash.
  std::string sets;
  // 5000 nested Set< ... > is valid syntax, but it is deeper than records are built for.
  for (int i = 0; i < 5000; ++i) sets += "Set<";
  sets += "Long";
  for (int i = 0; i < 5000; ++i) sets += ">";
  const std::string schema = "entity A { x: " + sets + " };";
  const auto diags = cedarschema_parse_diagnostics(schema);
  ASSERT_FALSE(diags.empty());
  // rfind(..., 0) == 0 tests that the last message starts with "Failed to extract".
  EXPECT_EQ(diags.back().message.rfind("Failed to extract", 0), 0u) << diags.back().message;
  EXPECT_TRUE(cedarschema_document_symbols(schema).empty());

  // The grammar reads deep nesting and long chains without building records;
  // bounding real nesting is the hand-written parser's job.
  std::string expr;
  for (int i = 0; i < 5000; ++i) expr += "!";
  const std::string negations = "permit(principal, action, resource) when { " + expr + "true };";
  // 5000 negations in a row read without any grammar error.
  EXPECT_TRUE(cedar_ts_parse_diagnostics(negations).empty());
  std::string chain = "permit(principal, action, resource) when { true";
  // Alternates the operators, " && true" for even i and " || true" for odd i, to give a chain of
  // 100000 operators.
  for (int i = 0; i < 100000; ++i) chain += i % 2 ? " || true" : " && true";
  EXPECT_TRUE(cedar_ts_parse_diagnostics(chain + " };").empty());
}

}  // namespace
}  // namespace lirn
