/*
 * Exercises the `test` subcommand of the built tool end to end. Each test lays out policy files in
 * a ScratchFolder, runs the binary there, and checks the exit status, standard output, standard
 * error and any JUnit file written. write_fixture supplies four folders, each targeted by naming
 * it. The first holds one passing test, one failing test and a rule no test triggers. The second
 * has no tests, the third does not parse, and the fourth holds one passing test. Exit status 0
 * means all ran and passed, 1 means a failure or an untestable file, and 2 means the invocation
 * was refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::run_lirn;
using testing::ScratchFolder;

constexpr const char* kTested =
    "allow admins if principal.role == \"admin\";\n"
    "deny banned if principal.banned == true;\n"
    "\n"
    "test \"admin reads\" {\n"
    "    principal { role: \"admin\" }\n"
    "    expect allow\n"
    "}\n"
    "\n"
    "test \"guest reads\" {\n"
    "    principal { role: \"guest\" }\n"
    "    expect allow\n"
    "}\n";

void write_fixture(const ScratchFolder& scratch) {
  scratch.write({{"a/tested.lirn", kTested},
                 {"b/untested.lirn", "allow everyone;\n"},
                 {"c/broken.lirn", "allow r if\n"},
                 {"d/passing.lirn", "allow everyone;\n\ntest \"t\" {\n    expect allow\n}\n"}});
}

TEST(TestCommand, ReportsTestsCoverageAndSummary) {
  ScratchFolder scratch;
  write_fixture(scratch);
  // Files are reported in path order a, b, c, d. Status is 1 because one test fails and
  // c/broken.lirn cannot be tested.
  const auto run = run_lirn(scratch.path(), {"test", "."});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out,
            "PASS admin reads (a/tested.lirn:4)\n"
            "FAIL guest reads (a/tested.lirn:9): expected Allow, got Deny\n"
            "a/tested.lirn:2:6: warning: Rule 'banned' is partially covered: no test triggers "
            "this rule\n"
            "b/untested.lirn:1:7: warning: Rule 'everyone' has no test coverage\n"
            "c/broken.lirn:2:1: error: tests not run: Expected path identifier\n"
            "PASS t (d/passing.lirn:3)\n"
            "d/passing.lirn:1:7: warning: Rule 'everyone' is partially covered: no test checks "
            "the negative case\n"
            "2 passed, 1 failed, 1 file not tested\n");

  // Naming only d leaves a single passing test, so status drops to 0 and the summary has no "not
  // tested" part.
  const auto passing = run_lirn(scratch.path(), {"test", "d"});
  EXPECT_EQ(passing.status, 0);
  EXPECT_THAT(passing.out, HasSubstr("1 passed, 0 failed\n"));
}

// The `is` checks of a file's tests see the types of the files it imports;
// an import that cannot be read fails the run.
TEST(TestCommand, FollowsImports) {
  ScratchFolder scratch;
  scratch.write({{"schema/types.lirn", "mod m { actor Member { name String, role String, }; };\n"},
                 {"rules/tested.lirn", "import \"../schema/types.lirn\";\n"
                                       "allow readers if principal is Member and principal.role == \"reader\";\n"
                                       "test \"readers read\" {\n"
                                       "    principal { name: \"a\", role: \"reader\", }\n"
                                       "    expect allow\n"
                                       "}\n"},
                 {"other/missing.lirn", "import \"nope.lirn\";\nallow everyone;\n"}});
  // The import path ../schema/types.lirn resolves against the importing file's folder, rules, even
  // though only rules is named.
  const auto tested = run_lirn(scratch.path(), {"test", "rules"});
  EXPECT_EQ(tested.status, 0) << tested.err;
  EXPECT_THAT(tested.out, HasSubstr("PASS readers read (rules/tested.lirn:3)\n"));

  const auto missing = run_lirn(scratch.path(), {"test", "other"});
  EXPECT_EQ(missing.status, 1) << missing.err;
  // Column 8 is the opening quote of the string after `import `.
  EXPECT_THAT(missing.out,
              HasSubstr("other/missing.lirn:1:8: error: Cannot read imported file: nope.lirn (no such file)\n"));
}

TEST(TestCommand, JsonPayloadsAndJunitFile) {
  ScratchFolder scratch;
  write_fixture(scratch);
  // Naming a and b gives one JSON payload per tested file, in that order. report.xml resolves
  // against the run folder.
  const auto run = run_lirn(scratch.path(), {"test", "a", "b", "--format", "json", "--junit",
                                             "report.xml"});
  EXPECT_EQ(run.status, 1) << run.err;
  const auto payloads = nlohmann::json::parse(run.out);
  ASSERT_EQ(payloads.size(), 2u);
  EXPECT_THAT(payloads[0]["uri"].get<std::string>(), HasSubstr("/a/tested.lirn"));
  EXPECT_EQ(payloads[0]["uri"].get<std::string>().rfind("file:///", 0), 0u);
  EXPECT_EQ(payloads[0]["tests"][1],
            nlohmann::json({{"name", "guest reads"}, {"line", 8}, {"passed", false},
                            {"message", "expected Allow, got Deny"}}));
  // Both rules of tested.lirn, admins and banned, get an entry.
  EXPECT_EQ(payloads[0]["coverage"].size(), 2u);
  // A file without tests still gets a tests key, holding an empty array.
  EXPECT_EQ(payloads[1]["tests"], nlohmann::json::array());

  const std::string xml = scratch.read("report.xml");
  // tests="2" and failures="1" come from a alone, since b contributes no tests.
  EXPECT_THAT(xml, HasSubstr("<testsuites name=\"lirn\" tests=\"2\" failures=\"1\">"));
  EXPECT_THAT(xml, HasSubstr("<failure message=\"expected Allow, got Deny\">"));
}

// An XML report over a policy would replace the policy: refused before
// anything runs, whichever name (link, hard link, other spelling) it goes by.
TEST(TestCommand, JunitOntoATestedFileIsRefused) {
  ScratchFolder scratch;
  write_fixture(scratch);
  // The relative link target resolves from the scratch root. The hard link is a second name for
  // the same file. Together with the dotted spelling, all four names reach a/tested.lirn.
  fs::create_symlink("a/tested.lirn", scratch.path() / "link.xml");
  fs::create_hard_link(scratch.path() / "a/tested.lirn", scratch.path() / "hard.xml");
  // Each literal is copied into a std::string, so "lirn: " + junit below is a string
  // concatenation.
  for (const std::string junit : {"a/tested.lirn", "./a/../a/tested.lirn", "link.xml", "hard.xml"}) {
    SCOPED_TRACE(junit);
    const auto run = run_lirn(scratch.path(), {"test", "a", "--junit", junit});
    // Status 2 with empty stdout shows the refusal comes before any test runs. The read below
    // confirms the policy bytes are unchanged.
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "lirn: " + junit + ": is one of the tested files; write the JUnit report elsewhere\n");
    EXPECT_EQ(scratch.read("a/tested.lirn"), kTested);
  }
  // A policy that is not tested in this run is an ordinary output path.
  const auto other = run_lirn(scratch.path(), {"test", "d", "--junit", "b/untested.lirn"});
  EXPECT_EQ(other.status, 0) << other.err;
  // The untested policy is overwritten by the XML report.
  EXPECT_THAT(scratch.read("b/untested.lirn"), HasSubstr("<testsuites"));
}

}  // namespace
}  // namespace lirn::cli
