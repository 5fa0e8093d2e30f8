/*
 * Tests how a document's imports are resolved through in-memory files. It covers where read
 * failures, cycles and over-deep chains are reported, and how imported declarations reach the
 * schema checks and give way to the document's own. It also covers how cached test decisions react
 * when an imported type changes. Most cases call test::analyse with a map from URI to text. The
 * last one builds an AnalysisInput by hand so it can pass the previous test cache along.
 */
#include "lirn/ide/imports.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/testing/annotations.hpp"
#include "navigation_fixture.hpp"

namespace lirn {
namespace {

using test::Annotations;

// Returns pointers into the analysis's own diagnostic list, so they are valid only while that
// analysis lives.
std::vector<const Diagnostic*> with_message_start(const DocumentAnalysis& analysis, std::string_view start) {
  std::vector<const Diagnostic*> out;
  for (const auto& diagnostic : analysis.diagnostics()) {
    if (diagnostic.message.starts_with(start)) out.push_back(&diagnostic);
  }
  return out;
}

TEST(Imports, ProblemsAreReportedOnTheImportString) {
  struct Case {
    const char* label;
    const char* source;  // of mem:/w/a.lirn; "[[…]]" where the problem is shown
    std::map<std::string, std::string> files;
    const char* message;  // "" for no problem
  };
  // A cycle message names the files from where the cycle is entered back to that file. Reaching c
  // both directly and through b is no cycle.
  const std::vector<Case> cases = {
      {"a file that cannot be read", "import [[\"missing.lirn\"]];\nallow r if true;\n", {},
       "Cannot read imported file: missing.lirn (no such file)"},
      {"a file importing the document back", "import [[\"b.lirn\"]];\n",
       {{"mem:/w/b.lirn", "import \"a.lirn\";\n"}}, "Import cycle: a.lirn -> b.lirn -> a.lirn"},
      {"a document importing itself", "import [[\"a.lirn\"]];\n", {}, "Import cycle: a.lirn -> a.lirn"},
      {"a cycle further down is cut where the document enters it", "import [[\"b.lirn\"]];\n",
       {{"mem:/w/b.lirn", "import \"c.lirn\";\n"}, {"mem:/w/c.lirn", "import \"b.lirn\";\n"}},
       "Import cycle: b.lirn -> c.lirn -> b.lirn"},
      {"two ways to one file are no cycle", "import \"b.lirn\";\nimport \"c.lirn\";\n",
       {{"mem:/w/b.lirn", "import \"c.lirn\";\n"}, {"mem:/w/c.lirn", "mod m { actor User; }\n"}}, ""},
      {"a path with non-ASCII letters", "import [[\"dé😀.lirn\"]];\n", {},
       "Cannot read imported file: dé😀.lirn (no such file)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Annotations a(c.source);
    // Copies the case's files so the document's own text can be added. The self-import and
    // back-import cases need a.lirn to be resolvable like any other file.
    auto files = c.files;
    files.emplace("mem:/w/a.lirn", a.code());
    const auto analysis = test::analyse("mem:/w/a.lirn", a.code(), files);
    ASSERT_TRUE(analysis);
    // When no problem is expected, neither an import message nor a read failure may appear.
    if (std::string(c.message).empty()) {
      EXPECT_TRUE(with_message_start(*analysis, "Import").empty());
      EXPECT_TRUE(with_message_start(*analysis, "Cannot read").empty());
      continue;
    }
    const auto found = with_message_start(*analysis, c.message);
    // One diagnostic per problem, placed on the import's string literal with its quotes.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->message, c.message);
    EXPECT_EQ(found[0]->range, a.range("", test::Column::Bytes));
  }
}

TEST(Imports, ImportedDeclarationsAreSeenByTheSchemaChecks) {
  const std::string lib = "mod m {\n  abstract Named { name String }\n  actor User is Named { role String };\n}\n";
  const std::string main =
      "import \"lib.lirn\";\nallow r if principal is User and principal.name == \"a\" and principal.role == \"b\";\n";
  // Any error here fails the test, so name, inherited from Named, and role must both resolve
  // through the imported module.
  const auto with_lib = test::analyse("mem:/w/main.lirn", main, {{"mem:/w/lib.lirn", lib}});
  for (const auto& diagnostic : with_lib->diagnostics()) {
    if (diagnostic.severity == DiagnosticSeverity::Error) ADD_FAILURE() << diagnostic.message;
  }
  // Without the file the same text names an unknown type.
  const auto without = test::analyse("mem:/w/main.lirn", main);
  // The missing file's own read failure may also be reported. Only the unknown-type message is
  // required.
  EXPECT_FALSE(with_message_start(*without, "Unknown type 'User'").empty());
}

TEST(Imports, TheDocumentsOwnDeclarationReplacesAnImportedOne) {
  const auto analysis = test::analyse("mem:/w/a.lirn", "import \"b.lirn\";\nmod m { resource User { title String }; }\n",
                                      {{"mem:/w/b.lirn", "import \"c.lirn\";\nmod m { actor User; abstract Named; }\n"},
                                       {"mem:/w/c.lirn", "mod n { abstract Deep; }\n"}});
  // The document's resource User replaces the actor User from b.lirn, while names it does not
  // redeclare still come from the imports.
  const VisibleDeclarations& seen = visible_declarations(*analysis);
  ASSERT_NE(seen.find("User"), nullptr);
  EXPECT_EQ(seen.find("User")->kind, DeclaredTypeKind::Resource);
  EXPECT_EQ(seen.files[seen.find("User")->file].uri, "mem:/w/a.lirn");
  ASSERT_NE(seen.find("Named"), nullptr);
  EXPECT_EQ(seen.files[seen.find("Named")->file].uri, "mem:/w/b.lirn");
  // Imports of imports are followed too.
  ASSERT_NE(seen.find("Deep"), nullptr);
  EXPECT_EQ(seen.files[seen.find("Deep")->file].uri, "mem:/w/c.lirn");
}

TEST(Imports, AChainLongerThanTheBoundIsCut) {
  std::map<std::string, std::string> files;
  // Builds a chain of kMaxImportDepth + 3 files, each importing the next. The last file imports a
  // name absent from the map, so only the depth bound can stop the chain.
  for (std::size_t i = 0; i <= kMaxImportDepth + 2; ++i) {
    files["mem:/w/f" + std::to_string(i) + ".lirn"] = "import \"f" + std::to_string(i + 1) + ".lirn\";\n";
  }
  const auto analysis = test::analyse("mem:/w/a.lirn", "import \"f0.lirn\";\n", files);
  // Only kMaxImportDepth files are loaded, and the cut is reported once.
  EXPECT_EQ(analysis->imported_files().size(), kMaxImportDepth);
  ASSERT_EQ(with_message_start(*analysis, "Imports nest too deep").size(), 1u);
}

// A document with imports keeps its test decisions for the next revision
// like any other, and an imported type whose shape changed decides again
// the rules that check it.
TEST(Imports, TestDecisionsCarryOverAndFollowImportedTypes) {
  const std::string main =
      "import \"lib.lirn\";\nallow r if principal is Member;\n"
      "test \"t\" {\n  principal { role: \"a\", }\n  expect allow\n}\n";
  // Each call builds a fresh input with the given library text, carrying over the previous run's
  // test cache.
  const auto analyse = [&](const std::string& lib, const TestStageCache& previous) {
    AnalysisInput input;
    input.uri = "mem:/w/main.lirn";
    input.text = std::make_shared<const std::string>(main);
    input.previous_tests = previous;
    input.imports = std::make_shared<const test::TableResolver>(std::map<std::string, std::string>{{"mem:/w/lib.lirn", lib}});
    return analyse_document(std::move(input));
  };
  const std::string lib = "mod m { actor Member { role String, }; }\n";
  const auto first = analyse(lib, TestStageCache{});
  ASSERT_TRUE(first);
  // The single rule is recorded in the cache that the next run receives.
  EXPECT_EQ(first->test_cache().rule_count(), 1u);

  // Member now needs a name the test's principal lacks: the test fails.
  const std::string grown = "mod m { actor Member { role String, name String, }; }\n";
  const auto next = analyse(grown, first->test_cache());
  ASSERT_TRUE(next);
  // The cached run must equal a fresh one and differ from the first. This shows the rule checking
  // Member was decided again rather than reused.
  EXPECT_EQ(next->test_results(), analyse(grown, TestStageCache{})->test_results());
  EXPECT_NE(next->test_results(), first->test_results());
}

}  // namespace
}  // namespace lirn
