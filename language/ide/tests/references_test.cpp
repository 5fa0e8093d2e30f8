/*
 * Tests the name features (references, declaration and highlights) over analyses made by
 * `test::analyse`, which reads imports from an in-memory file table. Each case marks its source:
 * "^" is the cursor, "$d[[…]]" the declaration and "[[…]]" every other place written with the same
 * name. `marked_spans` turns those marks into byte spans, and `spans_of` sorts what the code
 * finds, so the single-document checks ignore the order in which places are found. The later tests
 * cover a name index whose building is cut short, results gathered across open documents and
 * imports in a fixed order, and an open document left out because it declares the name itself.
 */
#include "lirn/ide/references.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;
using Span = std::pair<std::size_t, std::size_t>;

// Byte spans of the marked ranges named `name`.
std::vector<Span> marked_spans(const Annotations& a, const std::string& name) {
  std::vector<Span> out;
  for (const Range& range : a.ranges(name, test::Column::Bytes)) {
    const auto offset = [&](Position p) {
      std::size_t at = 0;
      for (std::uint32_t line = 0; line < p.line; ++line) at = a.code().find('\n', at) + 1;
      return at + p.character;
    };
    out.emplace_back(offset(range.start), offset(range.end));
  }
  return out;
}

// Sorting drops the order the places were found in. The import test reads places directly where
// that order matters.
std::vector<Span> spans_of(const std::vector<NamePlace>& places) {
  std::vector<Span> out;
  for (const auto& place : places) out.emplace_back(place.start, place.end);
  std::sort(out.begin(), out.end());
  return out;
}

// "^" the cursor, "$d[[…]]" the declaration, "[[…]]" every other place
// written with the same name; no marks when nothing is named there.
struct Case {
  const char* label;
  const char* source;
};

// Each case sits in one document without imports. The last five mark no declaration: a context
// field two actions declare, an unknown type, a keyword and a field read with no `is` guard. Keys
// in tests' entity blocks count only when the test's action or a lone type of that kind settles
// which type they belong to.
const std::vector<Case> kCases = {
    {"a rule: its header and the expect entries naming it",
     "allow $d[[read^er]] if true;\nallow other if true;\n"
     "test \"t\" { expect { allow [[reader]], allow other } }\ntest \"u\" { expect { allow [[reader]] } }\n"},
    {"a rule named by a string renames between its quotes",
     "allow \"$d[[reader]]\" if true;\ntest \"t\" { expect { allow [[rea^der]] } }\n"},
    {"a type: declaration, trait, field and set types, action types, guard, assert parameter",
     "mod m {\n  abstract $d[[Named]] { name String }\n  actor User is [[Named]] { boss User };\n"
     "  resource Doc { tags Set<[[Named]]>, either [[Named]] | null };\n"
     "  action view appliesTo { actor User | [[Named]], resource Doc };\n}\n"
     "allow r if principal is [[Na^med]];\nassert a<[[Named]]> if resource.name == \"x\";\n"},
    {"a type named by an `in` clause and a field's type",
     "mod m {\n  resource $d[[Folder]] { title String };\n  resource Doc in [[Folder]] { parent [[Folder]] };\n}\n"
     "allow r if resource is [[^Folder]];\n"},
    {"a field inherited from an abstract type, read under a guard and an assert's parameter",
     "mod m {\n  abstract Named { $d[[name]] String }\n  actor User is Named { age Long };\n}\n"
     "allow r if principal is User and principal.[[na^me]] == \"x\";\n"
     "assert a<User> if principal.[[name]] == \"y\";\n"
     "deny d if resource.name == \"z\";\nallow q if principal is User and principal.age > 3;\n"},
    {"a field read through another type, by `has` and by `like`",
     "mod m {\n  resource Folder { $d[[title]] String };\n  resource Doc { parent Folder, title String };\n}\n"
     "allow r if resource is Doc and resource.parent.[[ti^tle]] == \"x\";\n"
     "allow s if resource is Doc and resource has parent.[[title]];\n"
     "allow t if resource is Folder and resource.[[title]] like \"a*\";\n"
     "allow u if resource is Doc and resource.title == \"own\";\n"},
    {"the declaration itself is a place to start from",
     "mod m {\n  actor User { $d[[ro^le]] String };\n}\nallow r if principal is User and principal.[[role]] == \"a\";\n"},
    {"names after other scripts and astral characters",
     "mod m { actor Üser { $d[[prénom]] String }; }\n"
     "allow \"é😀\" if principal is Üser and principal.[[pré^nom]] == \"日本😀\";\n"},
    {"a field as a key of tests' entity blocks whose action tells the type; not where two declarations could be meant",
     "mod m {\n  actor User { $d[[role]] String };\n  actor Bot { role String };\n  resource Doc { owner String };\n"
     "  action view appliesTo { actor User, resource Doc };\n  action edit appliesTo { actor User | Bot, resource Doc };\n}\n"
     "allow r if principal is User and principal.[[ro^le]] == \"a\";\n"
     "test \"t\" { principal { [[role]]: \"a\" } action \"view\" resource { owner: \"x\" } expect allow }\n"
     "test \"u\" { action { id: \"view\" } actor { id: \"b\", [[role]]: \"b\" } expect deny }\n"
     "test \"v\" { action \"edit\" principal { role: \"c\" } expect deny }\n"
     "test \"w\" { principal { role: \"d\" } expect deny }\n"},
    {"a key of a test's block, when the schema has one type of that kind",
     "mod m { actor User { name String }; resource Doc { $d[[owner]] String }; }\n"
     "allow r if resource is Doc and resource.[[owner]] == \"a\";\n"
     "test \"t\" { resource { [[own^er]]: \"x\" } principal { owner: \"y\" } context { owner: \"z\" } expect allow }\n"},
    {"a context field: the action's declaration, the context blocks of its tests, reads of `context`",
     "mod m {\n  actor User { name String };\n  resource Doc { owner String };\n"
     "  action view appliesTo { actor User, resource Doc, context { $d[[ip]] String, }, };\n"
     "  action edit appliesTo { actor User, resource Doc };\n}\n"
     "allow r if context.[[i^p]] == \"1\" and context has [[ip]];\n"
     "test \"t\" { action \"view\" context { [[ip]]: \"1\" } expect allow }\n"
     "test \"u\" { action \"edit\" context { ip: \"1\" } principal { ip: \"2\" } expect deny }\n"},
    {"a field read through a context field of an entity type",
     "mod m {\n  actor User { $d[[name]] String };\n"
     "  action view appliesTo { actor User, context { who User, }, };\n}\n"
     "allow r if context.who.[[na^me]] == \"a\";\n"},
    {"a context field two actions declare names nothing",
     "mod m {\n  actor User { name String };\n"
     "  action view appliesTo { actor User, context { ip String, }, };\n"
     "  action edit appliesTo { actor User, context { ip String, }, };\n}\n"
     "allow r if context.i^p == \"1\";\n"},
    {"an unknown type names nothing", "allow r if principal is Unkn^own;\n"},
    {"a keyword names nothing", "al^low r if true;\n"},
    {"a field read without a guard names nothing",
     "mod m { actor User { role String }; }\nallow r if principal.ro^le == \"a\";\n"},
};

TEST(References, FindEveryPlaceOfTheNameUnderTheCursor) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const Annotations a(c.source);
    const auto analysis = test::analyse("mem:/w/a.lirn", a.code());
    ASSERT_TRUE(analysis);
    // The cursor is a byte offset into the unmarked code.
    const std::size_t cursor = a.point_offset();
    const auto declarations = marked_spans(a, "d");
    auto expected = marked_spans(a, "");
    // With false the declaration is left out. With true it joins the other places, and the
    // expected spans are re-sorted to match spans_of.
    EXPECT_EQ(spans_of(find_references(*analysis, cursor, false)), expected);
    expected.insert(expected.end(), declarations.begin(), declarations.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(spans_of(find_references(*analysis, cursor, true)), expected);

    const auto declaration = find_declaration(*analysis, cursor);
    // Cases with no "$d" mark expect no declaration. Otherwise the declaration's span must be the
    // first "d" mark.
    if (declarations.empty()) {
      EXPECT_FALSE(declaration);
    } else {
      ASSERT_TRUE(declaration);
      EXPECT_EQ(Span(declaration->start, declaration->end), declarations.front());
    }
    // Highlights: the declaration is written, every other place read.
    std::vector<Highlight> highlights;
    // Built from the sorted expected spans, so highlights must come in text order, with only the
    // declaration marked Write.
    for (const auto& [start, end] : expected) {
      const bool written = std::find(declarations.begin(), declarations.end(), Span(start, end)) != declarations.end();
      highlights.push_back({start, end, written ? HighlightKind::Write : HighlightKind::Read});
    }
    EXPECT_EQ(document_highlights(*analysis, cursor), highlights);
  }
}

// The index made after a publish is given up when a newer text arrives
// half way; a request that still reads that revision gets the whole index.
TEST(References, AnIndexGivenUpHalfWayIsMadeWholeWhenRead) {
  std::string text;
  // 600 one-line rules, each declaring a distinct name r0 … r599.
  for (int i = 0; i < 600; ++i) text += "allow r" + std::to_string(i) + " if true;\n";
  const auto analysis = test::analyse("mem:/w/a.lirn", text);
  ASSERT_TRUE(analysis);
  int asked = 0;
  // The callback answers whether to stop: false on the first call, true on the second. So
  // preparation asks exactly twice and stops before the index is done.
  analysis->prepare_name_index([&] { return ++asked > 1; });
  EXPECT_EQ(asked, 2);
  const auto& index = analysis->name_index();
  // Reading the index finishes it anyway: one occurrence per rule header, the last being r599.
  ASSERT_EQ(index.occurrences.size(), 600u);
  EXPECT_EQ(index.occurrences.back().key, "r599");
  // Made once: a later preparation keeps it.
  analysis->prepare_name_index([] { return true; });
  // The same address shows the finished index is kept and not rebuilt.
  EXPECT_EQ(&analysis->name_index(), &index);
}

TEST(References, ReachDeclarationsAndOtherFilesThroughImports) {
  const Annotations lib(
      "mod m {\n  actor $d[[User]] { $role[[role]] String };\n}\nallow lib if principal is [[User]];\n");
  const Annotations main(
      "import \"lib.lirn\";\nallow r if principal is [[Us^er]] and principal.$role[[ro$field^le]] == \"a\";\n");
  const Annotations other("import \"lib.lirn\";\ndeny d if principal is [[User]];\n");
  // TableResolver joins "lib.lirn" to the importer's directory "mem:/w/", giving
  // "mem:/w/lib.lirn", the only file in the table.
  const std::map<std::string, std::string> files{{"mem:/w/lib.lirn", lib.code()}};
  const auto analysis = test::analyse("mem:/w/main.lirn", main.code(), files);
  const auto open_other = test::analyse("mem:/w/other.lirn", other.code(), files);

  // The declaration is found in the imported file, not in main.
  const auto declaration = find_declaration(*analysis, main.point_offset());
  ASSERT_TRUE(declaration);
  EXPECT_EQ(declaration->uri, "mem:/w/lib.lirn");
  EXPECT_EQ(Span(declaration->start, declaration->end), marked_spans(lib, "d").front());
  const auto field = find_declaration(*analysis, main.point_offset("field"));
  ASSERT_TRUE(field);
  EXPECT_EQ(Span(field->start, field->end), marked_spans(lib, "role").front());

  // The document first, then the other open document, then the imported file.
  const auto places = find_references(*analysis, main.point_offset(), true, {open_other, analysis});
  std::vector<std::pair<std::string, Span>> got;
  for (const auto& place : places) got.emplace_back(place.uri, Span(place.start, place.end));
  const std::vector<std::pair<std::string, Span>> expected{
      {"mem:/w/main.lirn", marked_spans(main, "").front()},
      {"mem:/w/other.lirn", marked_spans(other, "").front()},
      {"mem:/w/lib.lirn", marked_spans(lib, "d").front()},
      {"mem:/w/lib.lirn", marked_spans(lib, "").front()},
  };
  EXPECT_EQ(got, expected);
}

TEST(References, AnOpenDocumentSeeingAnotherDeclarationOfTheNameIsLeftOut) {
  const auto analysis = test::analyse("mem:/w/a.lirn", "mod m { actor User; }\nallow r if principal is User;\n");
  const auto other = test::analyse("mem:/w/b.lirn", "mod m { actor User; }\nallow r if principal is User;\n");
  // Each document declares its own `User`. b's uses resolve to b's declaration, so only a's
  // declaration and its one use are returned.
  const auto places = find_references(*analysis, analysis->text().find("User"), true, {other});
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].uri, "mem:/w/a.lirn");
  EXPECT_EQ(places[1].uri, "mem:/w/a.lirn");
}

}  // namespace
}  // namespace lirn
