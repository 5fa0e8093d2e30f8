/*
 * Runs `lirn fmt`, with and without --check, over a messy, a tidy and a broken file. Each case
 * checks the status, the names on stdout, the stderr text and every file's content afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {
using ::testing::HasSubstr;
using testing::run_lirn;
using testing::ScratchFolder;

constexpr const char* kMessy = "deny   r   if x==1;\n";
// What formatting kMessy gives: the spacing is collapsed and the condition moves to an indented
// line of its own.
constexpr const char* kTidy = "deny r if\n    x == 1;\n";
constexpr const char* kBrokenLirn = "allow r if\n";

TEST(FmtCommand, RewritesChecksAndLeavesBrokenFilesAlone) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err_part;
    std::string messy_after;
  };
  // Only messy.lirn is ever listed. --check lists it but leaves it messy, and the broken file
  // makes the status 1 while the other files are still handled.
  const Case cases[] = {
      {{"fmt", "."}, 1, "messy.lirn\n", "lirn: broken.lirn: Cannot format: file has syntax errors",
       kTidy},
      {{"fmt", "messy.lirn", "tidy.lirn"}, 0, "messy.lirn\n", "", kTidy},
      {{"fmt", "--check", "."}, 1, "messy.lirn\n", "broken.lirn", kMessy},
      {{"fmt", "--check", "tidy.lirn"}, 0, "", "", kMessy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ScratchFolder scratch;
    scratch.write({{"messy.lirn", kMessy}, {"tidy.lirn", kTidy}, {"broken.lirn", kBrokenLirn}});
    const auto run = run_lirn(scratch.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_THAT(run.err, HasSubstr(c.err_part));
    EXPECT_EQ(scratch.read("messy.lirn"), c.messy_after);
    EXPECT_EQ(scratch.read("tidy.lirn"), kTidy);
    EXPECT_EQ(scratch.read("broken.lirn"), kBrokenLirn);
  }
}

TEST(FmtCommand, LeavesAFileThatIsNotUtf8Alone) {
  ScratchFolder scratch;
  // The 0xE9 byte is the 22nd byte of the line, hence "column 22".
  const std::string latin1 = "deny   r   if x==\"caf\xe9\";\n";
  scratch.write({{"latin1.lirn", latin1}});
  const auto run = run_lirn(scratch.path(), {"fmt", "."});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "lirn: latin1.lirn: Cannot format: line 1, column 22: Invalid UTF-8: byte 0xE9; save "
            "the file as UTF-8\n");
  EXPECT_EQ(scratch.read("latin1.lirn"), latin1);
}

}  // namespace
}  // namespace lirn::cli
