/*
 * Tests complete_at, which takes a text, a cursor byte offset and an optional catalogue of
 * declared types and rules, and returns items plus the byte span they replace. The catalogue comes
 * from analysing the schema alone. Each case appends a source with a '^' cursor to that schema and
 * checks the offered labels in order. Further tests cover item details and the replaced span,
 * imported declarations and their replacement by local ones, and the keyword fallback without a
 * catalogue. The last covers import strings, where the result names the folder typed so far and
 * import_completions turns a folder listing into items.
 */
#include "lirn/ide/completion.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;

// Four types: an abstract Named, actors User and Boss, and resource Doc. User inherits name from
// Named and reaches Boss through manager, and the two rules are what expect blocks can offer.
constexpr const char* kSchema = R"(use schema;
mod app {
  abstract Named { name String, };
  actor User is Named { role String, manager Boss, };
  actor Boss { level Long, };
  resource Doc { owner String, tags Set<String>, };
  action "view" appliesTo { actor User, resource Doc, context { ip String, }, };
};
allow readers if principal is User and principal.role == "r";
deny strangers if resource is Doc and resource.owner != "x";
)";

// Analyses the text as a whole document under a fixed uri; the result's catalogue is what the
// cases complete against.
std::shared_ptr<const DocumentAnalysis> analyse(const std::string& text) {
  AnalysisInput input;
  input.uri = "file:///t.lirn";
  input.text = std::make_shared<const std::string>(text);
  return analyse_document(std::move(input));
}

// Keeps the labels in the order complete_at returns them, so the tests also check ordering.
std::vector<std::string> labels(const Completions& found) {
  std::vector<std::string> out;
  for (const auto& item : found.items) out.push_back(item.label);
  return out;
}

// The declarations come from the analysis of an earlier, whole text, as
// they do while the editor's current text is being typed and fails to parse.
TEST(Completion, OffersWhatTheContextAtTheCursorAllows) {
  // Built from the schema alone, so the incomplete text under the cursor never has to parse for
  // its declarations to be known.
  const auto earlier = analyse(kSchema);
  const CompletionCatalogue& catalogue = earlier->completion_catalogue();
  // Named, User, Boss and Doc; the action and rules are not counted as types.
  ASSERT_EQ(catalogue.types.size(), 4u);
  struct Case {
    const char* label;
    const char* source;  // after the schema; "^" the cursor
    std::vector<std::string> labels;
  };
  // Fields show only when an 'is T' guard joined by 'and' in the same rule fixes the head's type,
  // and the guard may stand after the cursor. A type's own fields come before inherited ones, and
  // type names after 'is' come sorted.
  const std::vector<Case> cases = {
      {"guarded principal", "allow r if principal is User and principal.^", {"role", "manager", "name"}},
      {"guard written after the cursor", "allow r if principal.^ == \"x\" and principal is User;", {"role", "manager", "name"}},
      {"actor is principal", "allow r if actor is User and actor.^", {"role", "manager", "name"}},
      {"through an entity-typed field", "allow r if principal is User and principal.manager.^", {"level"}},
      {"resource", "allow r if resource is Doc and resource.^", {"owner", "tags"}},
      {"assertion type parameters", "assert owns<User, Doc> if resource.^", {"owner", "tags"}},
      {"no guard, no fields", "allow r if principal.^", {}},
      {"a top-level or guards nothing", "allow r if principal is User or principal.^", {}},
      {"a guard of another rule does not count", "allow a if principal is User;\nallow b if principal.^", {}},
      {"unknown head", "allow r if principal is User and context.^", {}},
      {"type names after is", "allow r if principal is ^", {"Boss", "Doc", "Named", "User"}},
      {"abstract types after is in a mod block", "mod m { actor A is ^", {"Named"}},
      {"rules in an expect block", "test \"t\" { expect { ^ } }", {"readers", "strangers"}},
      {"rules of the effect just written", "test \"t\" { expect { allow readers deny ^ } }", {"strangers"}},
      {"principal fields of the test's action", "test \"t\" { action \"view\" principal { ^ } }", {"role", "manager", "name"}},
      {"context fields of the action by id", "test \"t\" { action { id: \"view\" } context { ip: \"1\", ^ } }", {"ip"}},
      {"resource: the only resource type", "test \"t\" { resource { ^ } }", {"owner", "tags"}},
      {"principal: two actor types, no action", "test \"t\" { principal { ^ } }", {}},
      {"a field's value", "test \"t\" { action \"view\" principal { role: ^ } }", {}},
      {"inside a comment", "// principal is User and principal.^", {}},
      {"inside a string", "allow r if principal is User and principal.role == \"a^\"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The schema precedes each source, so the cursor offset counts the schema's bytes as well.
    const Annotations a(std::string(kSchema) + c.source);
    EXPECT_EQ(labels(complete_at(a.code(), a.point_offset(), &catalogue)), c.labels);
  }
}

TEST(Completion, ItemsCarryTypesAndReplaceThePartialWord) {
  const auto earlier = analyse(kSchema);
  // Multibyte text before the cursor checks that offsets are in bytes. The cursor sits inside
  // 'role', so the replaced span runs from the word's start to the cursor, not to the word's end.
  const Annotations a(std::string(kSchema) + "allow r if principal is User and \"é😀\" == principal.[[ro^le]]");
  const auto found = complete_at(a.code(), a.point_offset(), &earlier->completion_catalogue());
  EXPECT_EQ(found.replace_begin, a.code().rfind("role"));
  EXPECT_EQ(found.replace_end, a.point_offset());
  ASSERT_EQ(found.items.size(), 3u);
  // Items come as role, manager, name: index 1 has its type as detail, and index 2 is the field
  // inherited from Named.
  EXPECT_EQ(found.items[1].label, "manager");
  EXPECT_EQ(found.items[1].detail, "Boss");
  EXPECT_EQ(found.items[1].kind, CompletionKind::Field);
  EXPECT_EQ(found.items[2].documentation, "Field of `User`, declared by `Named`");

  // The partial word 'str' does not narrow the list: both rules come back, and the second carries
  // its effect as detail and in its insert text.
  const Annotations expect(std::string(kSchema) + "test \"t\" { expect { str^ } }");
  const auto rules = complete_at(expect.code(), expect.point_offset(), &earlier->completion_catalogue());
  ASSERT_EQ(rules.items.size(), 2u);
  EXPECT_EQ(rules.items[1].detail, "deny");
  EXPECT_EQ(rules.items[1].insert_text, "deny strangers");  // the entry brings its effect
}

// Imported declarations are offered like the file's own, which replace
// them; a field written in the imported file is never taken for one here.
TEST(Completion, ImportedTypesAreOfferedAndTheFilesOwnReplaceThem) {
  // lib declares User with an inherited field, plus a Doc; own declares its own Doc with a
  // different field.
  const std::string lib = "mod m {\n  abstract Named { name String }\n  actor User is Named { role String };\n"
                          "  resource Doc { owner String };\n}\n";
  const std::string own = "import \"lib.lirn\";\nmod n { resource Doc { title String }; }\n";
  // The second in-memory file lets the import of lib.lirn resolve.
  const auto analysis = test::analyse("mem:/w/main.lirn", own, {{"mem:/w/lib.lirn", lib}});
  const CompletionCatalogue& catalogue = analysis->completion_catalogue();
  const Annotations user(own + "allow r if principal is User and principal.^");
  // User, known only through the import, still offers its own field and then the inherited one.
  EXPECT_EQ(labels(complete_at(user.code(), user.point_offset(), &catalogue)), (std::vector<std::string>{"role", "name"}));
  const Annotations doc(own + "allow r if resource is Doc and resource.^");
  // The file's own Doc replaces the imported one entirely: only title, not owner.
  EXPECT_EQ(labels(complete_at(doc.code(), doc.point_offset(), &catalogue)), std::vector<std::string>{"title"});
  ASSERT_NE(catalogue.type("User"), nullptr);
  EXPECT_TRUE(catalogue.type("User")->imported);
  EXPECT_FALSE(catalogue.type("Doc")->imported);
}

// Without a catalogue, positions outside any declaration context fall back to keywords, with allow
// first, and never ask for a folder.
TEST(Completion, KeywordsWhereNoContextApplies) {
  for (const char* source : {"^", "allow r if ^", "allow r if principal is User and prin^"}) {
    SCOPED_TRACE(source);
    const Annotations a(source);
    const auto found = complete_at(a.code(), a.point_offset(), nullptr);
    ASSERT_FALSE(found.items.empty());
    EXPECT_EQ(found.items.front().label, "allow");
    EXPECT_FALSE(found.import_folder);
  }
  // Declarations without a catalogue: nothing rather than keywords.
  const Annotations a("allow r if principal is User and principal.^");
  // After 'principal.' only declarations fit, so without a catalogue the result is empty rather
  // than keywords.
  EXPECT_TRUE(complete_at(a.code(), a.point_offset(), nullptr).items.empty());
}

// Inside an import string, the result names the folder written so far, up to and including the
// last slash. The replaced span starts right after that slash, at the marked range's start, and
// ends at the cursor.
TEST(Completion, ImportPathsAskForTheTypedFolder) {
  struct Case {
    const char* source;
    const char* folder;
  };
  const std::vector<Case> cases = {
      {"import \"[[^]]", ""},
      {"import \"[[ba^]]\";\nallow r;", ""},
      {"import \"../shared/[[fo^]]\";", "../shared/"},
      {"allow r;\nimport \"sub/[[^]]\"", "sub/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const Annotations a(c.source);
    const auto found = complete_at(a.code(), a.point_offset(), nullptr);
    ASSERT_TRUE(found.import_folder);
    EXPECT_EQ(*found.import_folder, c.folder);
    EXPECT_EQ(a.position_of(found.replace_begin, test::Column::Bytes), a.range("", test::Column::Bytes).start);
    EXPECT_EQ(found.replace_end, a.point_offset());
  }
  // In this listing, notes.txt and .hidden.lirn are dropped, the folder sub becomes 'sub/', and
  // the remaining entries come back sorted by label.
  const auto items = import_completions(
      {{"b.lirn", false}, {"notes.txt", false}, {".hidden.lirn", false}, {"sub", true}, {"a.lirn", false}});
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.label);
  EXPECT_EQ(names, (std::vector<std::string>{"a.lirn", "b.lirn", "sub/"}));
}

}  // namespace
}  // namespace lirn
