/*
 * Checks the exact XML that junit_xml builds. It has one testsuite per file, including an empty
 * one, and a testcase per outcome. A failure element appears only on failed cases, and totals are
 * summed across suites.
 */
#include "junit.hpp"

#include <gtest/gtest.h>

namespace lirn::cli {
namespace {

TEST(JunitXml, SuitesPerFileFailuresAndEscaping) {
  // Lines are zero-based here: 3 and 9 print as "4" and "10". The control byte \x01 and the
  // invalid \xff both become U+FFFD, and &, quotes and angle brackets become entities.
  const FileTestOutcomes files[] = {
      {"dir/a&b.lirn",
       {{"admin \"reads\"", 3, true, ""},
        {"<bad>", 9, false, "expected Allow, got Deny\x01 \xff"}}},
      {"empty.lirn", {}},
  };
  EXPECT_EQ(junit_xml(files),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<testsuites name=\"lirn\" tests=\"2\" failures=\"1\">\n"
            "  <testsuite name=\"dir/a&amp;b.lirn\" tests=\"2\" failures=\"1\">\n"
            "    <testcase name=\"admin &quot;reads&quot;\" classname=\"dir/a&amp;b.lirn\" "
            "file=\"dir/a&amp;b.lirn\" line=\"4\"/>\n"
            "    <testcase name=\"&lt;bad&gt;\" classname=\"dir/a&amp;b.lirn\" "
            "file=\"dir/a&amp;b.lirn\" line=\"10\">\n"
            "      <failure message=\"expected Allow, got Deny\uFFFD \uFFFD\">"
            "expected Allow, got Deny\uFFFD \uFFFD</failure>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "  <testsuite name=\"empty.lirn\" tests=\"0\" failures=\"0\">\n"
            "  </testsuite>\n"
            "</testsuites>\n");
}

}  // namespace
}  // namespace lirn::cli
