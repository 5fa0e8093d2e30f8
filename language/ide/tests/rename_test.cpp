/*
 * Tests renaming of rules, types and fields in analysed lirn text. Each test marks a point in the
 * text with Annotations, analyses it (sometimes with extra in-memory files) and calls
 * prepare_rename or rename_name at that byte offset. rename_name yields either an error message or
 * a map from URI to FileEdits, and applied() replays one file's edits so that whole texts can be
 * compared.
 */
#include "lirn/ide/rename.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;

// The text of one file with its edits applied.
std::string applied(const FileEdits& edits) {
  // Edits are made on a copy of the text the FileEdits points to, and every range of one file gets
  // the same new_text.
  std::string out = *edits.text;
  // Going from the last range back keeps earlier offsets valid: with ranges {2,4} and {10,12},
  // replacing 10..12 first leaves bytes 2..4 where they were. This relies on the ranges being
  // ascending and not overlapping.
  for (auto it = edits.ranges.rbegin(); it != edits.ranges.rend(); ++it) {
    out.replace(it->first, it->second - it->first, edits.new_text);
  }
  return out;
}

// Every case must fail with exactly its message. The cases cover a bad spelling, a keyword, a rule
// or type that already exists (abstract types included), a built-in type, and a field name already
// on the type or on the action's context.
TEST(Rename, RefusesNamesThatCannotStandThere) {
  const Annotations a(
      "mod m {\n  abstract Named { name String }\n  actor User is Named { age Long };\n  actor Admin;\n"
      "  action view appliesTo { actor User, context { ip String, day Long, }, };\n}\n"
      "allow $rule^reader if principal is $type^User and principal.$field^name == \"x\";\nallow writer if true;\n"
      "allow net if context.$context^ip == \"1\";\n");
  const auto analysis = test::analyse("mem:/w/a.lirn", a.code());
  struct Case {
    const char* at;
    const char* new_name;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"rule", "", "'' is not a valid name: use letters, digits and '_', starting with a letter"},
      {"rule", "9lives", "'9lives' is not a valid name: use letters, digits and '_', starting with a letter"},
      {"rule", "two words", "'two words' is not a valid name: use letters, digits and '_', starting with a letter"},
      {"rule", "a.b", "'a.b' is not a valid name: use letters, digits and '_', starting with a letter"},
      {"type", "deny", "'deny' is a keyword and cannot be used as a name"},
      {"rule", "writer", "A rule named 'writer' already exists"},
      {"type", "Admin", "A type named 'Admin' already exists"},
      {"type", "Named", "A type named 'Named' already exists"},
      {"type", "Long", "'Long' is a built-in type"},
      // User gets `name` from Named and has `age` of its own.
      {"field", "age", "Type 'User' already has a field named 'age'"},
      {"context", "day", "The context of action 'view' already has a field named 'day'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.at) + " -> " + c.new_name);
    const auto result = rename_name(*analysis, a.point_offset(c.at), c.new_name);
    // ASSERT_FALSE returns from the whole test, so the first case that succeeds ends the loop
    // before error() is read.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.message);
  }
}

TEST(Rename, EditsEveryFileThatWritesTheName) {
  const std::string lib = "mod m {\n  actor User { role String };\n}\nallow lib if principal is User;\n";
  const Annotations main("import \"lib.lirn\";\nallow r if principal is Us^er and principal.role == \"a\";\n");
  const auto analysis = test::analyse("mem:/w/main.lirn", main.code(), {{"mem:/w/lib.lirn", lib}});
  const auto result = rename_name(*analysis, main.point_offset(), "Person");
  ASSERT_TRUE(result);
  // There is one entry per file that writes the name: the use in main, and both the declaration
  // and the use in lib.
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ(applied(result->at("mem:/w/main.lirn")),
            "import \"lib.lirn\";\nallow r if principal is Person and principal.role == \"a\";\n");
  EXPECT_EQ(applied(result->at("mem:/w/lib.lirn")),
            "mod m {\n  actor Person { role String };\n}\nallow lib if principal is Person;\n");
}

TEST(Rename, KeepsTheQuotesOfARuleNamedByAString) {
  const Annotations a("allow \"réader\" if true;\ntest \"t\" { expect { allow ré^ader } }\n");
  const auto analysis = test::analyse("mem:/w/a.lirn", a.code());
  const auto place = prepare_rename(*analysis, a.point_offset());
  ASSERT_TRUE(place);
  // The range covers only the text inside the quotes, and its byte length is 7 because é takes two
  // bytes in UTF-8.
  EXPECT_EQ(a.code().substr(place->start, place->end - place->start), "réader");
  const auto result = rename_name(*analysis, a.point_offset(), "viewer");
  ASSERT_TRUE(result);
  EXPECT_EQ(applied(result->at("mem:/w/a.lirn")), "allow \"viewer\" if true;\ntest \"t\" { expect { allow viewer } }\n");
}

TEST(Rename, NothingToRenameGivesNoEditsAndNoRange) {
  const Annotations a("allow r if principal.ro^le == \"x\";\n");
  const auto analysis = test::analyse("mem:/w/a.lirn", a.code());
  EXPECT_FALSE(prepare_rename(*analysis, a.point_offset()));
  // With nothing at the point, the result is a success with no edits, and the new name is not
  // checked even though it is invalid.
  const auto result = rename_name(*analysis, a.point_offset(), "9 not checked");
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->empty());
}

}  // namespace
}  // namespace lirn
