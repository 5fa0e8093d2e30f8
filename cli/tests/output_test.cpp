/*
 * Tests printable, which escapes control characters, line breaks, DEL, C1 controls and malformed
 * bytes while keeping tabs and valid multibyte text. It also checks that `lirn check` shows an
 * escape byte, in a file name and in source text, only as escapes.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "output.hpp"
#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {

TEST(Printable, EscapesWhatWouldDriveTheTerminalOrSplitALine) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain text, tabs\tand \xe2\x82\xac stay", "plain text, tabs\tand \xe2\x82\xac stay"},
      {"\x1b[2Jcleared", "\\u{1b}[2Jcleared"},
      {std::string("nul\0byte", 8), "nul\\u{0}byte"},
      {"two\nlines\r", "two\\u{a}lines\\u{d}"},
      {"del\x7f", "del\\u{7f}"},
      // C1 controls (here CSI) act like escape sequences on some terminals.
      {"c1\xc2\x9b", "c1\\u{9b}"},
      {"bad\xff\xc3", "bad\\xff\\xc3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(printable(c.text), c.expected);
  }
}

TEST(Printable, CheckNeverEchoesControlCharactersFromAFile) {
  testing::ScratchFolder scratch;
  scratch.write({{"x\x1b.cedar", "permit(principal, action, resource) when { \x1b[2J };\n"}});
  const auto run = testing::run_lirn(scratch.path(), {"check", "."});
  EXPECT_EQ(run.status, 1);
  // Column 44 counts bytes up to the escape byte, as every CLI column does.
  EXPECT_EQ(run.out, "x\\u{1b}.cedar:1:44: error: Unexpected character: '\\u{1b}'\n");
}

}  // namespace
}  // namespace lirn::cli
