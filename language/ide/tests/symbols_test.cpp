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

Range bytes(const Annotations& a, const std::string& name) { return a.range(name, Column::Bytes); }

Range on_line(std::uint32_t line, std::uint32_t from, std::uint32_t to) { return {{line, from}, {line, to}}; }

std::vector<std::string> names(const std::vector<DocumentSymbol>& symbols) {
  std::vector<std::string> out;
  for (const auto& s : symbols) out.push_back(s.name);
  return out;
}

void expect_symbol(const DocumentSymbol& s, const std::string& name, SymbolKind kind, Range range, Range selection) {
  SCOPED_TRACE(name);
  EXPECT_EQ(s.name, name);
  EXPECT_EQ(s.kind, kind);
  EXPECT_EQ(s.range, range);
  EXPECT_EQ(s.selection_range, selection);
}

TEST(DocumentSymbols, OutlinesSchemaRulesAndTestsOfAFile) {
  // Members and blocks cover whole lines from column 0; a rule covers its
  // header line only; a test runs to the line that closes its braces.
  const Annotations a(R"(// Sharing documents
use schema;
$mod[[$modsel[[mod docs {]]
$user[[  actor User { name String, department String, };]]
$doc[[  resource Document {
    owner String,
  };]]
$view[[  action "view" appliesTo { actor User, resource Document, };]]
};]]
$assert[[assert IsOwner if resource.owner == principal.id;]]

$edits[[allow owner_edits if]]
    action == "edit" and resource.owner == principal.id;

$deny[[deny archived if resource.archived == true;]]

$test[[test "owner can edit" {
    principal { id: "alice", }
    action { id: "edit", }
    resource { owner: "alice", archived: false, }
    context { ip: "10.0.0.7", }
    expect allow
}]]
)");
  const auto outline = document_symbols(a.code());
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Schema", "Rules", "Tests"}));

  const DocumentSymbol& schema = outline[0];
  EXPECT_EQ(schema.detail, "2 items");
  expect_symbol(schema, "Schema", SymbolKind::Namespace, {{0, 0}, bytes(a, "assert").end}, on_line(0, 0, 11));
  ASSERT_TRUE(schema.children);
  ASSERT_EQ(names(*schema.children), (std::vector<std::string>{"mod docs", "assert IsOwner"}));
  const DocumentSymbol& mod = (*schema.children)[0];
  expect_symbol(mod, "mod docs", SymbolKind::Module, bytes(a, "mod"), bytes(a, "modsel"));
  ASSERT_TRUE(mod.children);
  ASSERT_EQ(mod.children->size(), 3u);
  expect_symbol((*mod.children)[0], "actor User", SymbolKind::Class, bytes(a, "user"), on_line(3, 0, 10));
  expect_symbol((*mod.children)[1], "resource Document", SymbolKind::Struct, bytes(a, "doc"), on_line(4, 0, 17));
  expect_symbol((*mod.children)[2], "action view", SymbolKind::Event, bytes(a, "view"), on_line(7, 0, 11));
  expect_symbol((*schema.children)[1], "assert IsOwner", SymbolKind::Constant, bytes(a, "assert"),
                on_line(9, 0, 14));

  const DocumentSymbol& rules = outline[1];
  EXPECT_EQ(rules.detail, "2 rules");
  expect_symbol(rules, "Rules", SymbolKind::Namespace, {bytes(a, "edits").start, bytes(a, "deny").end},
                on_line(11, 0, 5));
  ASSERT_TRUE(rules.children);
  ASSERT_EQ(rules.children->size(), 2u);
  // The selection starts at column 0, not at the rule name.
  expect_symbol((*rules.children)[0], "owner_edits", SymbolKind::Function, bytes(a, "edits"), on_line(11, 0, 11));
  EXPECT_EQ((*rules.children)[0].detail, "Allow rule");
  expect_symbol((*rules.children)[1], "archived", SymbolKind::Function, bytes(a, "deny"), on_line(14, 0, 8));
  EXPECT_EQ((*rules.children)[1].detail, "Deny rule");

  const DocumentSymbol& tests = outline[2];
  EXPECT_EQ(tests.detail, "1 tests");
  expect_symbol(tests, "Tests", SymbolKind::Namespace, bytes(a, "test"), on_line(16, 0, 5));
  ASSERT_TRUE(tests.children);
  ASSERT_EQ(tests.children->size(), 1u);
  expect_symbol((*tests.children)[0], "owner can edit", SymbolKind::Method, bytes(a, "test"), on_line(16, 0, 21));
  EXPECT_EQ((*tests.children)[0].detail, "test");
}

TEST(DocumentSymbols, SchemaBlockShapes) {
  struct Case {
    const char* label;
    const char* source;
    std::vector<std::string> schema_items;
    std::vector<std::string> first_members;
  };
  const std::vector<Case> cases = {
      {"no schema line, no schema group", "mod m {\n  actor A;\n}\nallow r if true;\n", {}, {}},
      {"unnamed block", "use schema;\nmod {\n  actor A;\n}\n", {"mod (unnamed)"}, {"actor A"}},
      // The member on the mod line itself is not listed.
      {"one-line block", "use schema;\nmod m { actor A; }\nallow r if true;\n", {"mod m"}, {}},
      // Quoted names are cut at the first space; only the leading quote goes.
      {"quoted member names", "use schema;\nmod m {\n  resource \"My Doc\";\n  resource Doc;\n}\n", {"mod m"},
       {"resource My", "resource Doc"}},
      {"lone semicolon after block", "use schema;\nmod m {\n  actor A;\n}\n;\nassert X is true;\n",
       {"mod m", "assert X"}, {"actor A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto outline = document_symbols(c.source);
    const bool has_schema = !outline.empty() && outline[0].name == "Schema";
    if (c.schema_items.empty()) {
      EXPECT_FALSE(has_schema);
      continue;
    }
    ASSERT_TRUE(has_schema);
    ASSERT_TRUE(outline[0].children);
    EXPECT_EQ(names(*outline[0].children), c.schema_items);
    const auto& first = (*outline[0].children)[0];
    EXPECT_EQ(first.children ? names(*first.children) : std::vector<std::string>{}, c.first_members);
  }
}

TEST(DocumentSymbols, OneLineBlockRunsToTheNextBalancedLine) {
  const auto outline = document_symbols("use schema;\nmod m { actor A; }\nallow r if true;\n");
  ASSERT_FALSE(outline.empty());
  const DocumentSymbol& mod = outline[0].children->at(0);
  EXPECT_EQ(mod.range, (Range{{1, 0}, {2, 16}}));
  EXPECT_FALSE(mod.children);
}

TEST(DocumentSymbols, EmptySchemaGroupSitsOnTheFirstLine) {
  const auto outline = document_symbols("use schema;\nallow r if true;\n");
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Schema", "Rules"}));
  EXPECT_EQ(outline[0].detail, "0 items");
  ASSERT_TRUE(outline[0].children);
  EXPECT_TRUE(outline[0].children->empty());
  EXPECT_EQ(outline[0].range, on_line(0, 0, 11));
}

TEST(DocumentSymbols, TestHeaderNotFoundIsPlacedAtLineZero) {
  const std::string source =
      "allow r if true;\n"
      "test  \"spaced\" {\n"
      "    principal { id: \"a\" }\n"
      "    action \"view\"\n"
      "    resource { id: \"d\" }\n"
      "    context { }\n"
      "    expect allow\n"
      "}\n";
  const auto outline = document_symbols(source);
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Rules", "Tests"}));
  const DocumentSymbol& test = outline[1].children->at(0);
  EXPECT_EQ(test.name, "spaced");
  EXPECT_EQ(test.range, on_line(0, 0, 16));
  EXPECT_EQ(test.selection_range, on_line(0, 0, 13));
}

TEST(DocumentSymbols, RuleWhoseNameIsAPrefixOfAnEarlierRuleGetsItsOwnLine) {
  const auto outline = document_symbols("allow reader if true;\nallow read if true;\n");
  ASSERT_EQ(names(outline), (std::vector<std::string>{"Rules"}));
  ASSERT_EQ(outline[0].children->size(), 2u);
  EXPECT_EQ(outline[0].children->at(0).range.start.line, 0u);
  EXPECT_EQ(outline[0].children->at(1).range.start.line, 1u);
}

TEST(DocumentSymbols, RulesOfAFileWithSyntaxErrorsAreStillListed) {
  const auto outline = document_symbols("allow first if true;\nallow broken if ;\nallow last if true;\n");
  ASSERT_FALSE(outline.empty());
  const auto rules = outline.back();
  ASSERT_TRUE(rules.children);
  const auto listed = names(*rules.children);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "first"), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), "last"), listed.end());
}

TEST(DocumentSymbols, EmptyTextHasNoOutline) { EXPECT_TRUE(document_symbols("").empty()); }


// The outline of Lirn files: schema, rules and tests groups from a line scan
// over the grammar parse.

// "name [detail] kind L:C-L:C sel L:C-L:C" with children indented below.
void describe(const DocumentSymbol& s, std::string indent, std::string& out) {
  auto pos = [](Position p) { return std::to_string(p.line) + ":" + std::to_string(p.character); };
  out += indent + s.name + (s.detail ? " [" + *s.detail + "]" : "") + " " +
         std::to_string(static_cast<int>(s.kind)) + " " + pos(s.range.start) + "-" + pos(s.range.end) + " sel " +
         pos(s.selection_range.start) + "-" + pos(s.selection_range.end) + (s.children ? "" : " leaf") + "\n";
  if (s.children) {
    for (const auto& child : *s.children) describe(child, indent + "  ", out);
  }
}

std::string outline(std::string_view text) {
  std::string out;
  for (const auto& s : document_symbols(text)) describe(s, "", out);
  return out;
}

TEST(DocumentSymbols, Outlines) {
  struct Case {
    std::string_view source;
    std::string_view expected;
  };
  const Case cases[] = {
      {"use schema;\nmod m {\n  actor User {\n    name String,\n  };\n  resource \"Doc Name\" { };\n  action "
       "\"read\" appliesTo { };\n};\nassert owner<T> if x;\nallow r if x;\n  deny   s;\ndeny t;\n"
       "test \"t\" {\n  principal { id: \"a\", }\n  expect allow\n}\n",
       "Schema [2 items] 3 0:0-8:21 sel 0:0-0:11\n"
       "  mod m 2 1:0-7:2 sel 1:0-1:7\n"
       "    actor User 5 2:0-4:4 sel 2:0-2:10 leaf\n"
       "    resource Doc 23 5:0-5:26 sel 5:0-5:12 leaf\n"
       "    action read 24 6:0-6:30 sel 6:0-6:11 leaf\n"
       "  assert owner 14 8:0-8:21 sel 8:0-8:12 leaf\n"
       "Rules [2 rules] 3 9:0-11:7 sel 9:0-9:5\n"
       "  r [Allow rule] 12 9:0-9:13 sel 9:0-9:1 leaf\n"
       "  t [Deny rule] 12 11:0-11:7 sel 11:0-11:1 leaf\n"
       "Tests [1 tests] 3 12:0-15:1 sel 12:0-12:5\n"
       "  t [test] 6 12:0-15:1 sel 12:0-12:8 leaf\n"},
      // No "use schema": no Schema group even with a mod block.
      {"mod m { actor A { }; };\nallow r;\n", "Rules [1 rules] 3 1:0-1:8 sel 1:0-1:5\n  r [Allow rule] 12 1:0-1:8 sel 1:0-1:1 leaf\n"},
      {"use schema;\n", "Schema [0 items] 3 0:0-0:11 sel 0:0-0:11\n"},
      {"use schema;\nmod {\n};\n", "Schema [1 items] 3 0:0-2:2 sel 0:0-0:11\n  mod (unnamed) 2 1:0-2:2 sel 1:0-1:5 leaf\n"},
      // A header with extra spaces is not found: the test sits at line 0.
      {"allow r;\ntest  \"t\" { expect allow }\n",
       "Rules [1 rules] 3 0:0-0:8 sel 0:0-0:5\n  r [Allow rule] 12 0:0-0:8 sel 0:0-0:1 leaf\n"
       "Tests [1 tests] 3 0:0-0:8 sel 0:0-0:5\n  t [test] 6 0:0-0:8 sel 0:0-0:8 leaf\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(outline(c.source), c.expected);
  }
}

}  // namespace
}  // namespace lirn
