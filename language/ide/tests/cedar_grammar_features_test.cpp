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

Range R(std::uint32_t l1, std::uint32_t c1, std::uint32_t l2, std::uint32_t c2) {
  return {{l1, c1}, {l2, c2}};
}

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
  const Case cases[] = {
      {"", {}},
      {"// permit(principal, action resource) when { is User };\n", {}},
      {"permit(principal, action, resource) // when { is User }\n;", {}},
      {"@id(\"a\") @advice permit(principal, action, resource);", {}},
      // Accepted by the hand-written parser, not by the grammar.
      {"permit(principal, action, resource) when { principal [[is User]] };", {"Parse error"}},
      {"permit(principal, action, resource)[[]]", {"Missing: ;"}},
      // Columns count bytes.
      {"permit(principal, action, resource) when { \"\xC3\xA9\" [[is User]] };", {"Parse error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations a(c.marked);
    const auto got = cedar_ts_parse_diagnostics(a.code());
    EXPECT_EQ(messages(got), c.messages);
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
  const Case cases[] = {
      {"", false},
      {"// entity only in a comment [\n// and = more\n", false},
      {"entity User, Admin in [Group] { name: String, age?: Long };", false},
      {"namespace App { entity User; action \"view\" appliesTo { principal: User, resource: User }; }", false},
      {"action view appliesTo { principal: [User, Admin] };", true},
      {"namespace A { namespace B {} }", true},
      {"entity A { x: Set<Long>, };", true},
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
  const Annotations a(
      "$ns[[namespace App {]]\n"
      "$user[[  entity User;]]\n"
      "$view[[  action \"view\" appliesTo { principal: User, resource: User };]]\n"
      "$email[[  type Email = String;]]\n"
      "}\n"
      "$empty[[namespace Empty {}]]\n"
      "$top[[entity Top, Other in [App::User];]]\n");
  const auto symbols = cedarschema_document_symbols(a.code());
  ASSERT_EQ(symbols.size(), 3u);
  const auto expect_symbol = [&](const DocumentSymbol& s, const char* name, const char* detail, SymbolKind kind,
                                 const char* marker) {
    SCOPED_TRACE(name);
    EXPECT_EQ(s.name, name);
    EXPECT_EQ(s.detail, detail);
    EXPECT_EQ(s.kind, kind);
    EXPECT_EQ(s.range, a.range(marker, Column::Bytes));
    EXPECT_EQ(s.selection_range, a.range(marker, Column::Bytes));
  };
  expect_symbol(symbols[0], "App", "namespace", SymbolKind::Namespace, "ns");
  ASSERT_TRUE(symbols[0].children.has_value());
  ASSERT_EQ(symbols[0].children->size(), 3u);
  expect_symbol((*symbols[0].children)[0], "User", "entity", SymbolKind::Class, "user");
  expect_symbol((*symbols[0].children)[1], "\"view\"", "action", SymbolKind::Event, "view");
  expect_symbol((*symbols[0].children)[2], "Email", "type alias", SymbolKind::TypeParameter, "email");
  expect_symbol(symbols[1], "Empty", "namespace", SymbolKind::Namespace, "empty");
  EXPECT_FALSE(symbols[1].children.has_value());
  expect_symbol(symbols[2], "Top", "entity", SymbolKind::Class, "top");
}

TEST(CedarSchemaSymbols, LineSearchAndErrors) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::vector<Range> ranges;
  };
  const Case cases[] = {
      // Every search starts at line 0: the first line with keyword and name.
      {"// entity User here\nentity User;", {"User"}, {R(0, 0, 0, 19)}},
      // No line holds both: the symbol sits at (0, 0).
      {"entity\nUser;", {"User"}, {R(0, 0, 0, 0)}},
      {"action\n  read;\ntype T =\n Long;", {"read", "T"}, {R(0, 0, 0, 0), R(2, 0, 2, 8)}},
      // Any syntax error empties the outline.
      {"entity User;\nentity A { x: Long, };", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto symbols = cedarschema_document_symbols(c.text);
    ASSERT_EQ(symbols.size(), c.names.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      EXPECT_EQ(symbols[i].name, c.names[i]);
      EXPECT_EQ(symbols[i].range, c.ranges[i]);
    }
  }
}

// ---- hostile input -----------------------------------------------------------

TEST(CedarFeatures, DeepNestingIsHandled) {
  const std::string depth(20000, '(');
  const std::string policy = "permit(principal, action, resource) when { " + depth + "1";
  EXPECT_FALSE(cedar_parse_diagnostics(policy).empty());
  EXPECT_FALSE(cedar_ts_parse_diagnostics(policy).empty());
  EXPECT_TRUE(cedar_document_symbols(policy).empty());
  EXPECT_FALSE(convert_cedar_to_lirn(policy).has_value());

  // Well-formed but deeper than the record builder goes: reported, no crash.
  std::string sets;
  for (int i = 0; i < 5000; ++i) sets += "Set<";
  sets += "Long";
  for (int i = 0; i < 5000; ++i) sets += ">";
  const std::string schema = "entity A { x: " + sets + " };";
  const auto diags = cedarschema_parse_diagnostics(schema);
  ASSERT_FALSE(diags.empty());
  EXPECT_EQ(diags.back().message.rfind("Failed to extract", 0), 0u) << diags.back().message;
  EXPECT_TRUE(cedarschema_document_symbols(schema).empty());

  std::string expr;
  for (int i = 0; i < 5000; ++i) expr += "!";
  const std::string negations = "permit(principal, action, resource) when { " + expr + "x };";
  EXPECT_FALSE(cedar_ts_parse_diagnostics(negations).empty());
}

}  // namespace
}  // namespace lirn
