/*
 * Drives `lirn convert` through a table of argument lists. Each case runs in a fresh scratch
 * folder holding a clean, a broken and a Latin-1 policy, a taken output name and two symbolic
 * links. Each case checks the exit status, parts of stdout and stderr, which file holds Lirn
 * afterwards and which kept "keep". After any failure no converted file may exist, and a.cedar
 * always keeps its content.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::run_lirn;
using testing::ScratchFolder;

constexpr const char* kPolicy = "permit(principal, action, resource);\n";
constexpr const char* kBrokenCedar = "permit(principal, action, resource);\npermit(principal action, resource);\n";

TEST(ConvertCommand, WritesBesideTheInputAndNeverClobbersUnasked) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out_part;
    std::string err_part;
    std::string written;          // file expected to hold Lirn afterwards ("" for none)
    std::string untouched;        // file expected to keep its "keep" content ("" for none)
  };
  // In this table status 1 marks a policy that cannot be converted (broken or not UTF-8), and
  // status 2 marks a problem with the arguments or paths.
  const Case cases[] = {
      {{"convert", "a.cedar"}, 0, "Converted to a-converted.lirn", "", "a-converted.lirn", ""},
      // A folder named like a Cedar file keeps its name.
      {{"convert", "x.cedar/in.cedar"}, 0, "", "", "x.cedar/in-converted.lirn", ""},
      {{"convert", "a.cedar", "-o", "out/b.lirn"}, 0, "Converted to out/b.lirn", "", "out/b.lirn", ""},
      {{"convert", "taken.cedar"}, 2, "", "lirn: taken-converted.lirn: already exists (--force replaces it)",
       "", "taken-converted.lirn"},
      {{"convert", "taken.cedar", "--force"}, 0, "", "", "taken-converted.lirn", ""},
      {{"convert", "broken.cedar"}, 1, "",
       "lirn: broken.cedar: Failed to convert: ImportError at line 2: Expected Comma, found Action", "",
       ""},
      {{"convert", "a.cedar", "-o", "-"}, 0, "allow", "", "", ""},
      {{"convert", "a.lirn"}, 2, "", "lirn: a.lirn: not a .cedar file", "", ""},
      {{"convert", "gone.cedar"}, 2, "", "lirn: gone.cedar: No such file or directory", "", ""},
      {{"convert", "a.cedar", "-o", "no/such/dir/out.lirn"}, 2, "", "lirn: no/such/dir/out.lirn", "", ""},
      {{"convert"}, 2, "", "FILE is required", "", ""},
      {{"convert", "latin1.cedar"}, 1, "",
       "lirn: latin1.cedar: Cannot convert: line 2, column 30: Invalid UTF-8: byte 0xE9", "", ""},
      // The input itself, named directly or through a link, is never the output.
      {{"convert", "a.cedar", "-o", "a.cedar", "--force"}, 2, "",
       "lirn: a.cedar: is the file being converted", "", ""},
      {{"convert", "a.cedar", "-o", "link.lirn", "--force"}, 2, "",
       "lirn: link.lirn: is the file being converted", "", ""},
      {{"convert", "a.cedar", "-o", "dangling.lirn", "--force"}, 2, "",
       "lirn: dangling.lirn: already exists as a symbolic link to a missing file (nowhere); "
       "remove the link or write elsewhere",
       "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // A fresh folder per case, so one case's output can neither satisfy nor spoil another's
    // expectations.
    ScratchFolder scratch;
    scratch.write({{"a.cedar", kPolicy},
                   {"a.lirn", "allow everyone;\n"},
                   {"x.cedar/in.cedar", kPolicy},
                   {"out/.keep", ""},
                   {"taken.cedar", kPolicy},
                   {"taken-converted.lirn", "keep"},
                   {"broken.cedar", kBrokenCedar},
                   {"latin1.cedar", "permit(principal, action, resource)\n"
                                    "when { principal.name == \"caf\xe9\" };\n"}});
    // link.lirn resolves to the input, so writing through it would overwrite a.cedar.
    // dangling.lirn points at "nowhere", which does not exist.
    fs::create_symlink("a.cedar", scratch.path() / "link.lirn");
    fs::create_symlink("nowhere", scratch.path() / "dangling.lirn");
    const auto run = run_lirn(scratch.path(), c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_THAT(run.out, HasSubstr(c.out_part));
    EXPECT_THAT(run.err, HasSubstr(c.err_part));
    if (!c.written.empty()) {
      EXPECT_THAT(scratch.read(c.written), HasSubstr("allow"));
    }
    if (!c.untouched.empty()) {
      EXPECT_EQ(scratch.read(c.untouched), "keep");
    }
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(scratch.path() / "a-converted.lirn"));
      EXPECT_FALSE(fs::exists(scratch.path() / "broken-converted.lirn"));
      EXPECT_FALSE(fs::exists(scratch.path() / "latin1-converted.lirn"));
      // Writing through the dangling link would create "nowhere", so its absence shows the link
      // was not followed.
      EXPECT_FALSE(fs::exists(scratch.path() / "nowhere"));
    }
    EXPECT_EQ(scratch.read("a.cedar"), kPolicy);
  }
}

}  // namespace
}  // namespace lirn::cli
