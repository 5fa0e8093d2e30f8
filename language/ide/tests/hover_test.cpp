/*
 * Tests the hover text for Lirn and Cedar documents. Lirn cases build a full document analysis,
 * ask lirn_hover_at at the marked cursor offset, and check two things: the expected Markdown
 * pieces appear in order, and the hover's byte range equals the marked range. Cedar probes call
 * cedar_hover_at directly with a list of named schema sources. They check whether a schema
 * declaration is shown and which parts it holds.
 */
#include "lirn/ide/hover.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lirn/ide/cedar_hover.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

// The default URI ends in .lirn, so the text is analysed as a Lirn document unless a caller passes
// another name.
std::shared_ptr<const DocumentAnalysis> analyse(const std::string& text, const char* uri = "file:///t.lirn") {
  AnalysisInput input;
  input.uri = uri;
  input.text = std::make_shared<const std::string>(text);
  return analyse_document(std::move(input));
}

// Each case marks the cursor and, when something is shown, the range the
// hover is about; `shows` are parts of the Markdown, in order.
struct Case {
  const char* label;
  const char* source;
  // Empty means no hover may appear at the cursor.
  std::vector<std::string> shows;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Annotations a(c.source);
    const auto analysis = analyse(a.code());
    const auto found = lirn_hover_at(*analysis, a.point_offset());
    if (c.shows.empty()) {
      // The streamed message runs only when the assertion fails, so the markdown is read only when
      // a hover was actually found.
      EXPECT_FALSE(found) << found->markdown;
      continue;
    }
    ASSERT_TRUE(found);
    // Each part is searched from just past the previous match, so the parts must appear in this
    // order. A missing part leaves the position unchanged, so the later parts are still checked.
    std::size_t from = 0;
    for (const auto& part : c.shows) {
      const auto at = found->markdown.find(part, from);
      EXPECT_NE(at, std::string::npos) << part << "\nin\n" << found->markdown;
      if (at != std::string::npos) from = at + part.size();
    }
    // Both ends of the hover must equal the unnamed marked range, compared as byte-column
    // positions.
    EXPECT_EQ(a.position_of(found->begin, Column::Bytes), a.range("", Column::Bytes).start);
    EXPECT_EQ(a.position_of(found->end, Column::Bytes), a.range("", Column::Bytes).end);
  }
}

// A shared schema: User inherits name from Named and has a Boss-typed manager. Doc has a set
// field, so the field cases can follow inheritance, a field through an entity-typed field, and a
// type parameter.
#define SCHEMA                                                \
  "use schema;\n"                                             \
  "mod app {\n"                                               \
  "  abstract Named { name String, };\n"                      \
  "  actor User is Named { role String, manager Boss, };\n"   \
  "  actor Boss { level Long, };\n"                           \
  "  resource Doc { owner String, tags Set<String>, };\n"     \
  "};\n"

// admins applies in one test and not in the other, so it is covered both ways. never never
// applies, and admins in the entry case is only checked as applying.
TEST(LirnHover, RulesShowEffectTextAndCoverage) {
  const std::string tests =
      "test \"admin\" { principal { id: \"admin\" } expect { allow admins } }\n"
      "test \"guest\" { principal { id: \"guest\" } expect deny }\n";
  const std::string admins = "allow admins if principal.id == \"admin\";\n";
  const std::string never = "deny never if principal.id == \"nobody\";\n";
  const std::string body = "```lirn\nallow admins if principal.id == \"admin\";\n```";
  const std::string header = "allow [[adm^ins]] if principal.id == \"admin\";\n" + never + tests;
  const std::string uncovered = admins + "deny [[nev^er]] if principal.id == \"nobody\";\n" + tests;
  const std::string entry = admins + never + "test \"e\" { principal { id: \"admin\" } expect { allow [[^admins]] } }\n";
  const std::string untested = "allow [[ad^mins]] if principal.id == \"admin\";\n";
  check({
      {"header name", header.c_str(), {"**allow** rule `admins`", body, "Coverage: covered both ways"}},
      {"a rule no test makes apply", uncovered.c_str(), {"**deny** rule `never`", "Coverage: partly covered: no test makes it apply"}},
      {"expect entry", entry.c_str(), {"**allow** rule `admins`", body, "Coverage: partly covered: no test makes it not apply"}},
      {"no tests", untested.c_str(), {"Coverage: no test results"}},
  });
}

TEST(LirnHover, FieldsTypesAndKeywords) {
  // Field hovers need a guard such as `principal is User`. Without one, or for an unknown word,
  // nothing is shown.
  check({
      {"field in a guarded path", SCHEMA "allow r if principal is User and principal.[[ro^le]] == \"x\";\n",
       {"**field** `role`: `String`", "On actor `User`"}},
      {"inherited field", SCHEMA "allow r if principal is User and principal.[[name^]] == \"x\";\n",
       {"**field** `name`: `String`", "On actor `User`, declared by `Named`"}},
      {"field through an entity-typed field",
       SCHEMA "allow r if principal is User and principal.manager.[[le^vel]] == 3;\n", {"`level`: `Long`", "`Boss`"}},
      {"assertion type parameter", SCHEMA "assert own<Doc> if resource.[[^tags]] == \"x\";\n",
       {"`tags`: `Set<String>`", "On resource `Doc`"}},
      {"field without a guard", SCHEMA "allow r if principal.ro^le == \"x\";\n", {}},
      {"type name", SCHEMA "allow r if principal is [[Us^er]];\n",
       {"**actor** `User` is `Named`", "- `role`: `String`", "- `name`: `String` (from `Named`)"}},
      {"keyword", SCHEMA "[[al^low]] r if principal is User;\n", {"**allow**"}},
      {"unnamed rule: the effect is a keyword", SCHEMA "[[de^ny]];\n", {"**deny** - "}},
      {"a word that means nothing", SCHEMA "allow r if context.fo^o == 1;\n", {}},
      {"end of a CRLF line, just after a keyword", SCHEMA "allow r;\r\n// allow^\r\n", {}},
  });
  // The cursor on a field's own declaration must give exactly this Markdown, not just contain its
  // parts.
  const Annotations declared("use schema;\nmod app { actor User { [[ro^le]] String, }; };\n");
  const auto found = lirn_hover_at(*analyse(declared.code()), declared.point_offset());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->markdown, "**field** `role`: `String`\n\nOn actor `User`");
}

TEST(LirnHover, NonAsciiTextKeepsByteOffsets) {
  // Multibyte text sits before the cursor. The offsets count bytes, so a count in characters would
  // miss the marked range.
  check({{"after multibyte text", SCHEMA "allow r if principal is User and \"é日😀\" == principal.[[rol^e]];\n",
          {"`role`"}}});
}

TEST(CedarHover, PolicyNamesShowTheirSchemaDeclarations) {
  const std::string schema = "namespace App {\n  entity User { age: Long };\n  action view appliesTo { principal: User, resource: User };\n}\n";
  // The schema comes as a named source, so a shown declaration can name the file it is declared
  // in.
  const std::vector<CedarSchemaSource> schemas{{"app.cedarschema", schema}};
  struct Probe {
    const char* source;
    std::vector<std::string> shows;  // empty: no schema declaration shown
  };
  const std::vector<Probe> probes = {
      {"permit(principal == App::Us^er::\"alice\", action, resource);", {"`User`", "entity User { age: Long };", "app.cedarschema"}},
      {"permit(principal is App::Us^er, action, resource);", {"entity User"}},
      {"permit(principal, action == App::Act^ion::\"view\", resource);", {"**action** `view`", "action view appliesTo"}},
      {"permit(principal == Other::Us^er::\"alice\", action, resource);", {}},
      {"permit(principal, action, resource) when { principal.ag^e > 3 };", {}},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.source);
    const Annotations a(p.source);
    const auto found = cedar_hover_at(DocumentKind::CedarPolicy, a.code(), a.point("", Column::Bytes), schemas);
    // A declaration counts as shown when the Markdown holds "Declared in". A probe with no
    // expected parts may still get some hover, but never a declaration.
    const bool declared = found && found->markdown.find("Declared in") != std::string::npos;
    EXPECT_EQ(declared, !p.shows.empty()) << (found ? found->markdown : "nothing");
    // Without a hover there are no parts to look for.
    if (!found) continue;
    for (const auto& part : p.shows) EXPECT_NE(found->markdown.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace lirn
