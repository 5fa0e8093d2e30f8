/*
 * Tests running a Lirn file's inline tests. It covers when no run is produced at all, the JSON
 * request built from a test block, the pass or failure of each test with its message, and per-rule
 * coverage. It also covers the test stage, which returns a results JSON and an optional list of
 * diagnostics to publish again with coverage warnings added. Lines are zero-based and columns
 * count bytes throughout.
 */
#include "lirn/ide/inline_tests.hpp"
#include "lirn/syntax/json/text.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lirn/syntax/parser.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

// A file that cannot be opened gives empty text, so the later has_value check fails rather than
// reading garbage.
std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(LIRN_SOURCE_DIR) + "/language/testing/fixtures/inline/" + name);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

TEST(InlineTests, AbsentWithoutTestsOrOnErrors) {
  // Each source fails a different way. All must give no run at all, rather than a run with failing
  // tests.
  const char* sources[] = {
      "allow a if principal.role == \"x\";\n",                                                   // no tests
      "allow a if principal.role == ;\ntest \"t\" { expect deny }\n",                            // parse error
      "allow a if resource is Document;\ntest \"t\" { expect deny }\n",                          // compile error
      "assert a if b;\nassert b if a;\nallow r if a;\ntest \"t\" { expect deny }\n",             // compile error
      "allow a;\ntest \"t\" { principal { id: \"a\" } }\n",                                      // test without outcome
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(run_inline_tests(source).has_value());
  }
}

TEST(InlineTests, RequestOfATest) {
  struct Case {
    const char* test_block;
    const char* request;
  };
  // The request holds the whole entity object under its kind and repeats each field under a dotted
  // key. A block with no entities gives {}, and whole numbers stay whole.
  const Case cases[] = {
      {R"(test "t" { expect deny })", "{}"},
      {R"(test "t" { principal { id: "alice", role: "admin" } action "read" expect allow })",
       R"({"action": "read", "principal": {"id": "alice", "role": "admin"},
           "principal.id": "alice", "principal.role": "admin"})"},
      // A later entity of the same kind replaces the object; its dotted keys stay.
      {R"(test "t" { principal { role: "a" } principal { id: "b" } expect deny })",
       R"({"principal": {"id": "b"}, "principal.role": "a", "principal.id": "b"})"},
      {R"(test "t" { principal { id: "a", id: "b" } expect deny })", R"({"principal": {"id": "b"}, "principal.id": "b"})"},
      {R"(test "t" { resource { } context [1, {k: null}] expect deny })", R"({"resource": {}, "context": [1, {"k": null}]})"},
      {R"(test "t" { principal { age: 5 } expect deny })", R"({"principal": {"age": 5}, "principal.age": 5})"},
      {R"(test "t" { principal { age: 2.5, big: 1e300 } expect deny })",
       R"({"principal": {"age": 2.5, "big": 1e300}, "principal.age": 2.5, "principal.big": 1e300})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.test_block);
    auto program = Parser::parse_with_tests(c.test_block);
    ASSERT_TRUE(program.has_value()) << program.error().message;
    ASSERT_EQ(program->tests.size(), 1u);
    const Json request = build_test_request(program->tests[0]);
    // Both sides are printed by json_text from parsed values, so spacing in the expected literal
    // does not matter.
    EXPECT_EQ(json_text(request), json_text(parse_json(c.request)));
  }
}

TEST(InlineTests, ResultsAndCoverageOfAWholeFile) {
  const auto run = run_inline_tests(read_fixture("library.lirn"));
  ASSERT_TRUE(run.has_value());
  // Each result holds the name, the zero-based line of its header, whether it passed, and the
  // failure message. A failure message joins every per-rule mismatch and missing rule with "; ".
  const std::vector<TestResult> tests = {
      {"member borrows", 20, true, ""},
      {"banned member", 27, true, ""},
      {"rule by rule", 33, false, "rule 'manage': expected Allow, got Deny; rule 'missing' not found"},
      {"wrong overall", 39, false, "expected Allow, got Deny"},
  };
  EXPECT_EQ(run->tests, tests);
  // Each coverage entry records whether some test makes the rule apply and whether some test makes
  // it not apply. It is "full" only when both hold, otherwise "partial".
  const std::vector<RuleCoverage> coverage = {
      {"read_all", 6, true, false, "partial"},
      {"borrow", 8, true, true, "full"},
      {"manage", 11, false, true, "partial"},
      {"banned", 14, true, true, "full"},
      // Its own header, not the earlier `allow read_all` that starts with the same text.
      {"read", 17, true, true, "full"},
  };
  EXPECT_EQ(run->coverage, coverage);
}

TEST(InlineTests, PerRuleExpectations) {
  struct Case {
    const char* source;
    bool passed;
    const char* message;
  };
  // A braced expectation compares each named rule's own decision and lists every mismatch. A bare
  // allow or deny compares the overall decision.
  const Case cases[] = {
      {"allow a;\ndeny b if principal.x == 1;\ntest \"t\" { expect { allow a, deny b } }\n", true, ""},
      {"allow a;\ntest \"t\" { expect { allow a, deny missing } }\n", false, "rule 'missing' not found"},
      {"allow a;\nallow b if principal.x == \"y\";\ntest \"t\" { expect { deny a allow b } }\n", false,
       "rule 'a': expected Deny, got Allow; rule 'b': expected Allow, got Deny"},
      // The first rule of a repeated name decides.
      {"allow a if principal.x == \"y\";\nallow a;\ntest \"t\" { expect { allow a } }\n", false,
       "rule 'a': expected Allow, got Deny"},
      // A number means the same in a test as in a rule.
      {"allow r if principal.age == 5;\ntest \"t\" { principal { age: 5 } expect allow }\n", true, ""},
      {"allow r if principal.n == -3;\ntest \"t\" { principal { n: -3.0 } expect allow }\n", true, ""},
      {"allow r if principal.age >= 5;\ntest \"t\" { principal { age: 5 } expect allow }\n", true, ""},
      {"allow a if principal.role == \"x\";\ntest \"t\" { expect deny }\n", true, ""},
      {"allow a;\ndeny d if principal.x == 1.5;\ntest \"t\" { principal { x: 1.5 } expect allow }\n", false,
       "expected Allow, got Deny"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Every case has one test, so only that test's outcome and message are checked.
    const auto run = run_inline_tests(c.source);
    ASSERT_TRUE(run.has_value());
    ASSERT_EQ(run->tests.size(), 1u);
    EXPECT_EQ(run->tests[0].passed, c.passed);
    EXPECT_EQ(run->tests[0].message, c.message);
  }
}

TEST(InlineTests, LinesOfTestsWithTheSameName) {
  // The comment names both "test" and "dup", and two tests share a name. Each result must still
  // take the line of its own header.
  const auto run = run_inline_tests(
      "allow a;\n"
      "// a test named \"dup\" is below\n"
      "test \"dup\" { expect allow }\n"
      "test \"dup\" { expect deny }\n"
      "test \"x\\\"y\" { expect allow }\n");
  ASSERT_TRUE(run.has_value());
  ASSERT_EQ(run->tests.size(), 3u);
  // Each test on its own header: not the comment that mentions "test" and
  // "dup", and a name holding an escaped quote is found too.
  EXPECT_EQ(run->tests[0].line, 2u);
  EXPECT_EQ(run->tests[1].line, 3u);
  EXPECT_EQ(run->tests[2].line, 4u);
}

TEST(TestStage, PayloadAndCoverageWarnings) {
  const std::string text =
      "allow everyone;\n"
      "allow admins if principal.role == \"admin\";\n"
      "deny nobody if principal.role == \"nobody\";\n"
      "test \"admin\" { principal { role: \"admin\" } expect allow }\n";
  // An earlier diagnostic. It must come first in the republished list, ahead of the coverage
  // warnings.
  const Diagnostic first{{{0, 0}, {0, 1}}, DiagnosticSeverity::Error, "lirn", "first", std::nullopt, std::nullopt};
  const auto stage = run_test_stage("file:///p.lirn", text, {first});

  // The single test gives coverage for every rule. everyone and admins apply under the admin
  // principal, and nobody does not apply.
  EXPECT_EQ(stage.test_results, parse_json(R"({
    "uri": "file:///p.lirn",
    "tests": [{"name": "admin", "line": 3, "passed": true, "message": ""}],
    "coverage": [
      {"name": "everyone", "line": 0, "has_positive": true, "has_negative": false, "status": "partial"},
      {"name": "admins", "line": 1, "has_positive": true, "has_negative": false, "status": "partial"},
      {"name": "nobody", "line": 2, "has_positive": false, "has_negative": true, "status": "partial"}
    ]})"));

  ASSERT_TRUE(stage.republish.has_value());
  const auto& list = *stage.republish;
  // The given diagnostic plus one warning for each of the three partly covered rules.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].message, "first");
  struct Expected {
    Range range;
    const char* message;
  };
  // Each warning spans the rule's name. For "allow everyone" that is columns 6 to 14, just past
  // "allow ".
  const Expected warnings[] = {
      {{{0, 6}, {0, 14}}, "Rule 'everyone' is partially covered: no test checks the negative case"},
      {{{1, 6}, {1, 12}}, "Rule 'admins' is partially covered: no test checks the negative case"},
      {{{2, 5}, {2, 11}}, "Rule 'nobody' is partially covered: no test triggers this rule"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(warnings[i].message);
    EXPECT_EQ(list[i + 1].range, warnings[i].range);
    EXPECT_EQ(list[i + 1].message, warnings[i].message);
    EXPECT_EQ(list[i + 1].severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(list[i + 1].source, "lirn");
    EXPECT_FALSE(list[i + 1].code.has_value());
  }
}

TEST(TestStage, WithoutTests) {
  const auto stage = run_test_stage("file:///q.lirn",
                                    "// caf\xc3\xa9\n"
                                    "allow read_all;\n"
                                    "allow x if principal.name == \"\xc3\xa9\"; allow zed;\n"
                                    "allow read if principal.x == 1;\n",
                                    {});
  // With no tests the results JSON holds empty arrays, and every rule still gets a no-coverage
  // warning.
  EXPECT_EQ(stage.test_results,
            parse_json(R"({"uri": "file:///q.lirn", "tests": [], "coverage": []})"));
  ASSERT_TRUE(stage.republish.has_value());
  struct Expected {
    Range range;
    const char* message;
  };
  const Expected warnings[] = {
      {{{1, 6}, {1, 14}}, "Rule 'read_all' has no test coverage"},
      {{{2, 6}, {2, 7}}, "Rule 'x' has no test coverage"},
      {{{2, 41}, {2, 44}}, "Rule 'zed' has no test coverage"},  // columns count bytes: the "é" takes two
      {{{3, 6}, {3, 10}}, "Rule 'read' has no test coverage"},  // not at "allow read_all": the name must end there
  };
  ASSERT_EQ(stage.republish->size(), std::size(warnings));
  for (std::size_t i = 0; i < std::size(warnings); ++i) {
    SCOPED_TRACE(warnings[i].message);
    EXPECT_EQ((*stage.republish)[i].range, warnings[i].range);
    EXPECT_EQ((*stage.republish)[i].message, warnings[i].message);
  }

  // Not compiling and no tests: the first list stays as published.
  const auto broken = run_test_stage("file:///b.lirn", "allow r if resource is Nope;\n", {});
  // Results are still produced for a file that does not compile; only the republish list is
  // absent.
  EXPECT_EQ(broken.test_results,
            parse_json(R"({"uri": "file:///b.lirn", "tests": [], "coverage": []})"));
  EXPECT_FALSE(broken.republish.has_value());

  // An empty rule set still publishes again, with nothing added.
  const auto empty = run_test_stage("file:///e.lirn", "", {});
  ASSERT_TRUE(empty.republish.has_value());
  EXPECT_TRUE(empty.republish->empty());
}

TEST(TestStage, CoverageWarningsSitOnTheirOwnRule) {
  // Each warning spans its own rule's name as the records place it: an
  // unnamed rule its effect, a repeated name each rule, a string its token.
  const test::Annotations a(
      "// é\n[[allow]] if principal.x == 1;\n"
      "deny [[dup]];\ndeny\n  [[dup]] if principal.y == \"日本\";\n"
      "allow [[\"😀 q\"]];\n");
  // Warnings come in source order, one per rule, each on its marked byte range. The unnamed rule's
  // message uses its effect word as the name.
  const auto stage = run_test_stage("file:///d.lirn", a.code(), {});
  ASSERT_TRUE(stage.republish.has_value());
  const auto expected = a.ranges("", test::Column::Bytes);
  ASSERT_EQ(stage.republish->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*stage.republish)[i].range, expected[i]);
  EXPECT_EQ((*stage.republish)[0].message, "Rule 'allow' has no test coverage");
}

}  // namespace
}  // namespace lirn
