/*
 * Tests the warnings from cedarschema_check_diagnostics. In each case, Annotations strips the
 * markers from the schema text, and the checker must return exactly the listed messages, in the
 * listed order, as warnings. Each warning's range must match the marker at the same index: 'a' for
 * the first and 'b' for the second. A second test feeds a schema that uses names in many
 * positions, plus a record with a doubled comma, and expects no diagnostics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/cedar_schema_checks.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;

// Each marked range gets the one warning named after its marker.
TEST(CedarSchemaChecks, WarningsPointAtTheName) {
  // One marked schema text and the messages expected for it, in the order the checker reports
  // them.
  struct Case {
    std::string marked;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"entity User in [$a[[Grup]]] { a: $b[[Strin]] };", {"Undeclared entity type 'Grup'", "Undeclared type 'Strin'"}},
      {"entity A, B; entity $a[[A]];", {"Duplicate declaration of entity type 'A' (first declared on line 1)"}},
      {"type T = Long; type $a[[T]] = String;", {"Duplicate declaration of common type 'T' (first declared on line 1)"}},
      {"action read; action \"write\", $a[[read]];", {"Duplicate declaration of action 'read' (first declared on line 1)"}},
      {"action read in [$a[[\"all\"]], $b[[Action::\"edit\"]]];",
       {"Unknown action group \"all\"", "Unknown action group Action::\"edit\""}},
      // A common type is no entity type.
      {"type T = Long; entity A in [$a[[T]]];", {"Undeclared entity type 'T'"}},
      {"namespace N { entity A; } entity B in [$a[[A]]];", {"Undeclared entity type 'A'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations a(c.marked);
    const auto got = cedarschema_check_diagnostics(a.code());
    // Checked first so that got[i] and markers[i] stay in bounds; no case expects more than the
    // two markers provide.
    ASSERT_EQ(got.size(), c.messages.size());
    // The i-th warning is paired with the i-th marker, so the checker must report warnings in the
    // text order of the names they point at.
    const char* markers[] = {"a", "b"};
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, c.messages[i]);
      EXPECT_EQ(got[i].severity, DiagnosticSeverity::Warning);
      EXPECT_EQ(got[i].range, a.range(markers[i]));
    }
  }
}

// Valid references in every place a name may stand resolve without a word.
TEST(CedarSchemaChecks, ValidSchemaIsQuiet) {
  // Mixes qualified and unqualified names inside and outside a namespace, extension types, a
  // common type used in records, an enum entity, tags, and action groups written in each form.
  const std::string text = R"(
type Shared = { a: Long };
entity Top;
namespace App::Core {
  type Ctx = { ip: ipaddr, d: __cedar::decimal, t: datetime, s: Shared };
  entity Group;
  entity User, Admin in [Group, Top] = { name: String, friends: Set<User>, meta: Ctx } tags Set<String>;
  entity Color enum ["red"];
  action all;
  action read, "write" in [all, "all", Action::"all", App::Core::Action::"all"]
    appliesTo { principal: [User, Admin], resource: App::Core::Group, context: Ctx };
}
entity Outside in [App::Core::Group];
action top in [App::Core::Action::"all"];
)";
  EXPECT_TRUE(cedarschema_check_diagnostics(text).empty());
  // A stray comma in a record attribute list draws no warning from these checks.
  EXPECT_TRUE(cedarschema_check_diagnostics("entity A { x: Long,, };").empty());
}

}  // namespace
}  // namespace lirn
