/*
 * Checks the outline document_symbols builds: up to three Namespace groups, Schema, Rules and
 * Tests, each holding the file's declarations of that kind with their full range and the range of
 * their name. Annotated sources mark the expected ranges by name, and the helpers turn them into
 * byte-column ranges and compare a symbol's name, kind, range and selection together. Cases cover
 * multibyte text, schema block shapes, placement of repeated or split headers, files with syntax
 * errors, and empty text.
 */
#include "lirn/ide/symbols.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

// Columns are in bytes, matching the outline's byte offsets within a line.
Range bytes(const Annotations& a, const std::string& name) { return a.range(name, Column::Bytes); }

// A single-line range from column `from` to column `to`.
Range on_line(std::uint32_t line, std::uint32_t from, std::uint32_t to) { return {{line, from}, {line, to}}; }

std::vector<std::string> names(const std::vector<DocumentSymbol>& symbols) {
  std::vector<std::string> out;
  for (const auto& s : symbols) out.push_back(s.name);
  return out;
}

// SCOPED_TRACE makes each failure name the symbol being checked, since tests call this many times
// in a row.
void expect_symbol(const DocumentSymbol& s, const std::string& name, SymbolKind kind, Range range, Range selection) {
  SCOPED_TRACE(name);
  EXPECT_EQ(s.name, name);
  EXPECT_EQ(s.kind, kind);
  EXPECT_EQ(s.range, range);
  EXPECT_EQ(s.selection_range, selection);
}

TEST(DocumentSymbols, OutlinesSchemaRulesAndTestsOfAFile) {
  // Each entry covers its declaration and selects its name; the letters
  // before them take more than one byte each.
  const Annotations a(R"(// Sharing documents: é 日本 😀
use schema;
$mod[[mod $modsel[[docs]] {
  $user[[actor $usersel[[Usér]] { name String, department String, }]];
  $doc[[resource $docsel[[Document]] {
    owner String,
  }]];
  $view[[action $viewsel[["view"]] appliesTo { actor Usér, resource Document, }]];
};]]
$assert[[assert $assertsel[[IsOwner]] if resource.owner == principal.id;]]

$edits[[allow $editssel[["é 日本 😀"]] if
    action == "edit" and resource.owner == principal.id;]]

$deny[[deny $denysel[[archived]] if resource.archived == true;]] $unnamed[[$unnamedsel[[deny]];]]

$test[[test $testsel[["owner can edit"]] {
    principal { id: "alice", }
    expect allow
}]]
)");
  const auto outline = document_symbols(a.code());
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Schema", "Rules", "Tests"}));

  const DocumentSymbol& schema = outline[0];
  // The count is of top-level schema entries, the mod and the assert, not of the three members
  // inside the mod.
  EXPECT_EQ(schema.detail, "2 items");
  // The group starts at `use schema;` and selects its first entry's name.
  expect_symbol(schema, "Schema", SymbolKind::Namespace, {{1, 0}, bytes(a, "assert").end}, bytes(a, "modsel"));
  // children is checked before it is dereferenced; ASSERT stops the test so that a missing list
  // fails instead of crashing.
  ASSERT_TRUE(schema.children);
  ASSERT_EQ(names(*schema.children), (std::vector<std::string>{"mod docs", "assert IsOwner"}));
  const DocumentSymbol& mod = (*schema.children)[0];
  expect_symbol(mod, "mod docs", SymbolKind::Module, bytes(a, "mod"), bytes(a, "modsel"));
  ASSERT_TRUE(mod.children);
  ASSERT_EQ(mod.children->size(), 3u);
  expect_symbol((*mod.children)[0], "actor Usér", SymbolKind::Class, bytes(a, "user"), bytes(a, "usersel"));
  expect_symbol((*mod.children)[1], "resource Document", SymbolKind::Struct, bytes(a, "doc"), bytes(a, "docsel"));
  // A quoted name loses its quotes in the symbol name, while the selection keeps them: `viewsel`
  // covers `"view"`.
  expect_symbol((*mod.children)[2], "action view", SymbolKind::Event, bytes(a, "view"), bytes(a, "viewsel"));
  expect_symbol((*schema.children)[1], "assert IsOwner", SymbolKind::Constant, bytes(a, "assert"),
                bytes(a, "assertsel"));

  const DocumentSymbol& rules = outline[1];
  EXPECT_EQ(rules.detail, "3 rules");
  // The group spans from the first rule's start to the last rule's end, and it selects the first
  // rule's name.
  expect_symbol(rules, "Rules", SymbolKind::Namespace, {bytes(a, "edits").start, bytes(a, "unnamed").end},
                bytes(a, "editssel"));
  ASSERT_TRUE(rules.children);
  ASSERT_EQ(rules.children->size(), 3u);
  expect_symbol((*rules.children)[0], "é 日本 😀", SymbolKind::Function, bytes(a, "edits"), bytes(a, "editssel"));
  EXPECT_EQ((*rules.children)[0].detail, "Allow rule");
  expect_symbol((*rules.children)[1], "archived", SymbolKind::Function, bytes(a, "deny"), bytes(a, "denysel"));
  EXPECT_EQ((*rules.children)[1].detail, "Deny rule");
  // A rule without a name is named after its effect and selects it.
  expect_symbol((*rules.children)[2], "deny", SymbolKind::Function, bytes(a, "unnamed"), bytes(a, "unnamedsel"));

  const DocumentSymbol& tests = outline[2];
  // The detail is the count followed by a fixed word, so one test reads `1 tests`.
  EXPECT_EQ(tests.detail, "1 tests");
  expect_symbol(tests, "Tests", SymbolKind::Namespace, bytes(a, "test"), bytes(a, "testsel"));
  ASSERT_TRUE(tests.children);
  ASSERT_EQ(tests.children->size(), 1u);
  expect_symbol((*tests.children)[0], "owner can edit", SymbolKind::Method, bytes(a, "test"), bytes(a, "testsel"));
  EXPECT_EQ((*tests.children)[0].detail, "test");
}

TEST(DocumentSymbols, SchemaBlockShapes) {
  struct Case {
    const char* label;
    const char* source;
    std::vector<std::string> schema_items;
    std::vector<std::string> first_members;
  };
  // An empty schema_items means the file must show no Schema group. first_members lists the
  // children of the first schema entry.
  const std::vector<Case> cases = {
      {"no schema line, no schema group", "mod m {\n  actor A;\n}\nallow r if true;\n", {}, {}},
      {"unnamed block", "use schema;\nmod {\n  actor A;\n}\n", {"mod (unnamed)"}, {"actor A"}},
      {"one-line block lists its member", "use schema;\nmod m { actor A; }\nallow r if true;\n", {"mod m"},
       {"actor A"}},
      {"quoted action names lose their quotes only", "use schema;\nmod m {\n  action \"My Doc\";\n  action read;\n}\n",
       {"mod m"}, {"action My Doc", "action read"}},
      {"use schema after the blocks", "mod m { abstract T; }\nassert X is x;\nuse schema;\n",
       {"mod m", "assert X"}, {"abstract T"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto outline = document_symbols(c.source);
    // Schema, when present, comes first in the outline.
    const bool has_schema = !outline.empty() && outline[0].name == "Schema";
    if (c.schema_items.empty()) {
      EXPECT_FALSE(has_schema);
      continue;
    }
    ASSERT_TRUE(has_schema);
    ASSERT_TRUE(outline[0].children);
    EXPECT_EQ(names(*outline[0].children), c.schema_items);
    const auto& first = (*outline[0].children)[0];
    // An entry with no children counts as an empty member list.
    EXPECT_EQ(first.children ? names(*first.children) : std::vector<std::string>{}, c.first_members);
  }
}

TEST(DocumentSymbols, EmptySchemaGroupSitsOnTheUseSchemaLine) {
  const auto outline = document_symbols("allow r if true;\n  use schema;\n");
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Schema", "Rules"}));
  EXPECT_EQ(outline[0].detail, "0 items");
  ASSERT_TRUE(outline[0].children);
  EXPECT_TRUE(outline[0].children->empty());
  // The second text line holds two spaces and then `use schema;`, which is eleven bytes, so the
  // range runs from column 2 to 13.
  EXPECT_EQ(outline[0].range, on_line(1, 2, 13));
}

TEST(DocumentSymbols, EveryDeclarationSitsOnItsOwnText) {
  // Text searches placed these on the first line that looked like a header:
  // a longer name sharing a prefix, a repeated name, a header with extra
  // spaces or split over lines.
  const Annotations a(R"($reader[[allow reader if true;]]
$read[[allow read if true;]]
$again[[deny read;]]
$spaced[[deny
   spaced;]]
$test[[test  "t" { expect allow }]]
)");
  const auto outline = document_symbols(a.code());
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Rules", "Tests"}));
  // There are four rules: `reader`, `read`, a second rule also named `read`, and `spaced`, whose
  // name sits on the next line. Each range must match its own marker.
  ASSERT_EQ(outline[0].children->size(), 4u);
  const char* expected[] = {"reader", "read", "again", "spaced"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(outline[0].children->at(i).range, bytes(a, expected[i]));
  }
  EXPECT_EQ(outline[1].children->at(0).range, bytes(a, "test"));
}

TEST(DocumentSymbols, RulesOfAFileWithSyntaxErrorsAreStillListed) {
  const auto outline = document_symbols("allow first if true;\nallow broken if ;\nallow last if true;\n");
  ASSERT_FALSE(outline.empty());
  // With no tests in the file, the Rules group is the last one. Only the rules around the broken
  // one are required to appear.
  const auto rules = outline.back();
  ASSERT_TRUE(rules.children);
  const auto listed = names(*rules.children);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "first"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "last"), listed.end());
}

// Empty text yields no groups at all, not empty ones.
TEST(DocumentSymbols, EmptyTextHasNoOutline) { EXPECT_TRUE(document_symbols("").empty()); }


}  // namespace
}  // namespace lirn
