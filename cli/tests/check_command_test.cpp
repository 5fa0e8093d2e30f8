#include <algorithm>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/tool_run.hpp"
#include "syntax_only_check.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::run_lirn;
using testing::ScratchFolder;

// A folder with every kind, clean and broken, and files of no interest.
void write_mixed_folder(const ScratchFolder& scratch) {
  scratch.write({{"policies/p.cedar", "permit(principal, action, resource);\n\n"
                                      "permit(principal, action resource);\n"},
                 {"policies/ok.cedar", "permit(principal, action, resource);\n"},
                 {"schema/s.cedarschema", "entity User;\n"},
                 {"schema/bad.cedarschema", "entity User {\n"},
                 {"rules/bad.lirn", "allow r if principal.role == ;\n"},
                 {"notes.txt", "not a policy ("}});
}

TEST(CheckCommand, PrintsEachKindsDiagnosticsSortedByFile) {
  ScratchFolder scratch;
  write_mixed_folder(scratch);
  const auto run = run_lirn(scratch.path(), {"check", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0], "policies/p.cedar:3:26: error: Expected Comma, found Resource");
  EXPECT_THAT(lines[1], StartsWith("rules/bad.lirn:1:"));
  EXPECT_THAT(lines[2], StartsWith("schema/bad.cedarschema:1:"));
}

TEST(CheckCommand, ExitStatusAndColour) {
  ScratchFolder scratch;
  write_mixed_folder(scratch);
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_part;
  };
  const Case cases[] = {
      // Clean files print nothing; a warning alone does not fail the check.
      {{"check", "policies/ok.cedar", "schema/s.cedarschema"}, 0, ""},
      {{"check", "policies/p.cedar", "--color=never"}, 1, "p.cedar:3:26: error:"},
      {{"--color=always", "check", "policies/p.cedar"}, 1, "\x1b[1;31merror\x1b[0m"},
      // A problem with one input outranks the findings in the others.
      {{"check", "policies", "missing"}, 2, "error: Expected Comma"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto run = run_lirn(scratch.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out_part));
    if (c.out_part.empty()) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// A malformed byte must not pass as U+FFFD: it is an error at its own
// position (columns count bytes, as in every diagnostic of the CLI).
TEST(CheckCommand, ReportsInvalidUtf8AtItsPosition) {
  ScratchFolder scratch;
  scratch.write({{"a.lirn", "allow r if principal.name == \"\xc3\xa9t\xff\";\n"},
                 {"b.cedar", "permit(principal, action, resource)\n"
                             "when { principal.name == \"\xc0\xaf\" };\n"},
                 {"c.cedarschema", "entity User;\n// \xed\xa0\x80 a surrogate\n"},
                 {"d.lirn", "allow r if principal.name == \"\xef\xbf\xbd\";\n"}});
  const auto run = run_lirn(scratch.path(), {"check", "."});
  EXPECT_EQ(run.status, 1) << run.err;
  std::vector<std::string> utf8_lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) {
    if (line.find("UTF-8") != std::string::npos) utf8_lines.push_back(line);
  }
  EXPECT_EQ(utf8_lines, (std::vector<std::string>{
                            "a.lirn:1:34: error: Invalid UTF-8: byte 0xFF; save the file as UTF-8",
                            "b.cedar:2:27: error: Invalid UTF-8: byte 0xC0 (2 malformed bytes in "
                            "all); save the file as UTF-8",
                            "c.cedarschema:2:4: error: Invalid UTF-8: byte 0xED (3 malformed bytes "
                            "in all); save the file as UTF-8"}));
}

// Past the size limit only the syntax is read, and one line says so; at the
// limit the file still gets everything (here: its coverage warnings).
TEST(CheckCommand, AVeryLargeFileGetsTheSyntaxOnlyAndANotice) {
  const std::string rule = "allow r if context.role == \"admin\";\n";
  std::string at_limit;
  while (at_limit.size() + rule.size() <= kFullCheckLimit) at_limit += rule;
  at_limit.append(kFullCheckLimit - at_limit.size(), '\n');
  const std::string over = at_limit + "allow broken if ;\n";
  ScratchFolder scratch;
  scratch.write({{"at_limit.lirn", at_limit}, {"over.lirn", over}});

  const auto full = run_lirn(scratch.path(), {"check", "at_limit.lirn"});
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_THAT(full.out, StartsWith("at_limit.lirn:1:7: warning: Rule 'r' has no test coverage\n"));

  const auto large = run_lirn(scratch.path(), {"check", "over.lirn"});
  EXPECT_EQ(large.status, 1) << large.err;
  const std::string line = std::to_string(std::count(over.begin(), over.end(), '\n'));
  EXPECT_EQ(large.out,
            "over.lirn:1:1: info: Large file (256 KiB, over 256 KiB): only the syntax was checked; "
            "schema checks, lint and inline tests were skipped\n"
            "over.lirn:" + line + ":17: error: Expected path identifier\n");
}

// Imports are read relative to the importing file, wherever the tool runs:
// a schema in another folder checks clean, and what cannot be followed is
// an error on the import string.
TEST(CheckCommand, FollowsImports) {
  ScratchFolder scratch;
  scratch.write({{"schema/types.lirn", "mod m { actor Member { name String, role String, }; };\n"},
                 {"rules/uses.lirn", "import \"../schema/types.lirn\";\n"
                                     "allow r if principal is Member and principal.role == \"x\";\n"},
                 {"rules/missing.lirn", "import \"nope.lirn\";\n"},
                 {"rules/a.lirn", "import \"b c.lirn\";\n"},
                 {"rules/b c.lirn", "import \"a.lirn\";\n"}});
  struct Case {
    std::string file;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"rules/uses.lirn", 0, "rules/uses.lirn:2:7: warning: Rule 'r' has no test coverage\n"},
      {"rules/missing.lirn", 1, "rules/missing.lirn:1:8: error: Cannot read imported file: nope.lirn (no such file)\n"},
      // Named as the files are, not as their URIs escape them.
      {"rules/a.lirn", 1, "rules/a.lirn:1:8: error: Import cycle: a.lirn -> b c.lirn -> a.lirn\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run = run_lirn(scratch.path(), {"check", c.file});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST(CheckCommand, RunsOverTheExamples) {
  const auto run = run_lirn(LIRN_SOURCE_DIR, {"check", "examples"});
  EXPECT_NE(run.status, 2) << run.err;
  EXPECT_THAT(run.out, HasSubstr("examples/broken.lirn:"));
}

}  // namespace
}  // namespace lirn::cli
