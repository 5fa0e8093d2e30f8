#include "lirn/ide/rule_headers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/lint.hpp"
#include "lirn/ide/definition.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {
namespace {

// The index must find what a search of the whole text (lint) and a search
// line after line (outline, definition) find.
TEST(RuleHeaderIndex, AgreesWithPlainSearches) {
  const std::string text =
      "deny read if x == 1;\n"
      "allow reader if true; allow read if y;\n"
      "// disallow read_all here\r\n"
      "allow  spaced if true;\n"
      "allow été if true; deny r2 if true;\n"
      "deny r2 if false; allow r2 if true;\n";
  const std::vector<std::string> names = {"read", "reader", "read_all", "spaced", "été", "r2", "missing", "rea"};
  const RuleHeaderIndex index(text);
  const auto lines = split_lines(text);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(index.first_allow(name), [&]() -> std::optional<std::size_t> {
      auto at = find_rule_header(text, "allow", name);
      if (!at) return std::nullopt;
      return *at + 6;
    }());
    EXPECT_EQ(index.first_deny(name), [&]() -> std::optional<std::size_t> {
      auto at = find_rule_header(text, "deny", name);
      if (!at) return std::nullopt;
      return *at + 5;
    }());
    std::optional<std::pair<std::size_t, std::size_t>> expected;
    for (std::size_t i = 0; i < lines.size() && !expected; ++i) {
      if (auto column = find_rule_header(lines[i], name)) expected = {{i, *column}};
    }
    const auto found = index.first_on_a_line(name);
    ASSERT_EQ(found.has_value(), expected.has_value());
    if (found) {
      EXPECT_EQ(std::make_pair(found->line, found->column), *expected);
    }
  }
}

}  // namespace
}  // namespace lirn
