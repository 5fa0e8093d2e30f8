/*
 * Checks split_lines on empty text, trailing and repeated breaks, "\r\n" and a lone "\r", and that
 * count_lines gives the same count in each case.
 */
#include "lirn/text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirn {
namespace {

TEST(SplitLines, FollowsTheLineRule) {
  struct Case {
    std::string_view text;
    std::vector<std::string_view> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\n", {"a\rb"}},
      {"\r\n\r\n", {"", ""}},
      {"x\n\ny", {"x", "", "y"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto got = split_lines(c.text);
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(count_lines(c.text), c.lines.size());
  }
}

}  // namespace
}  // namespace lirn
