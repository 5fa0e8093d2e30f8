#include "lirn/ide/rule_headers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lirn/text/lines.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

// The plain searches the index replaces, kept here as its reference: the
// first `keyword NAME` whose name is not the start of a longer one.
std::optional<std::size_t> find_rule_header(std::string_view text, std::string_view keyword, std::string_view name) {
  const std::string needle = std::string(keyword) + " " + std::string(name);
  for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) {
    const std::size_t after = at + needle.size();
    if (after >= text.size()) return at;
    const char32_t c = decode_utf8(text, after).value;
    if (c != U'_' && !is_alphanumeric(c)) return at;
  }
  return std::nullopt;
}

// Byte column of the name in the first "allow NAME", else "deny NAME", of a line.
std::optional<std::size_t> find_rule_header(std::string_view line, std::string_view name) {
  if (auto at = find_rule_header(line, "allow", name)) return *at + 6;
  if (auto at = find_rule_header(line, "deny", name)) return *at + 5;
  return std::nullopt;
}

// The index must find what a search of the whole text and a search line
// after line find.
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
