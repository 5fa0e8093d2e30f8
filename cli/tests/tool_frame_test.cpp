// Invocations of the built tool that do not depend on any analysis: options,
// usage errors and input problems.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::run_lirn;
using testing::ScratchFolder;

TEST(ToolFrame, OptionsUsageErrorsAndInputProblems) {
  ScratchFolder scratch;
  scratch.write({{"ok.lirn", "allow everyone;\n"}, {"notes.txt", "hello"}});
  fs::create_symlink("nowhere", scratch.path() / "dangling.lirn");
  ASSERT_EQ(mkfifo((scratch.path() / "pipe.lirn").c_str(), 0644), 0);

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_part;
    std::string err_part;
  };
  const Case cases[] = {
      {{"--version"}, 0, "lirn 0.1.0\n", ""},
      {{"--help"}, 0, "check", ""},
      {{"check", "--help"}, 0, "PATH", ""},
      {{}, 2, "", "A subcommand is required"},
      {{"check"}, 2, "", "PATH is required"},
      {{"frobnicate"}, 2, "", ""},
      {{"--color=purple", "check", "ok.lirn"}, 2, "", "--color"},
      {{"check", "missing.lirn", "ok.lirn"}, 2, "", "lirn: missing.lirn: No such file or directory"},
      {{"check", "notes.txt"}, 2, "", "lirn: notes.txt: not a"},
      {{"check", "dangling.lirn"}, 2, "", "lirn: dangling.lirn: No such file or directory"},
      {{"check", "pipe.lirn"}, 2, "", "lirn: pipe.lirn: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    const auto run = run_lirn(scratch.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out_part));
    EXPECT_THAT(run.err, HasSubstr(c.err_part));
  }
}

// A report lost on a full disk is a failed run that says why; the exit
// status alone is easy to miss in a script.
TEST(ToolFrame, AWriteErrorOnStandardOutputIsReported) {
  ScratchFolder scratch;
  scratch.write({{"bad.lirn", "allow r if principal.role == ;\n"}});
  const std::vector<std::string> runs[] = {{"check", "bad.lirn"}, {"test", "bad.lirn"}};
  for (const auto& arguments : runs) {
    SCOPED_TRACE(arguments[0]);
    const auto run = run_lirn(scratch.path(), arguments, "/dev/full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "lirn: cannot write to standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace lirn::cli
