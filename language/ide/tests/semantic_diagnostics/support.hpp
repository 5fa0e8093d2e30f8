// Shared by the tests of the schema-aware checks: a small schema, and cases
// whose marked ranges are the expected diagnostics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn::semantic_test {

using test::Annotations;

// Every case text is appended to this schema. User is declared with Titled, so title is reachable
// on User, and tags is a set.
inline constexpr std::string_view kSchema =
    "mod {\n"
    "  actor User is Titled { name String, age Long, level Int, tags Set<String>, };\n"
    "  resource Document { owner String, };\n"
    "  abstract Titled { title String, };\n"
    "};\n";

// A parse failure is recorded as a test failure and yields no diagnostics.
inline std::vector<Diagnostic> diagnose(const std::string& text) {
  auto parsed = grammar::parse_grammar(text);
  EXPECT_TRUE(parsed.program.has_value());
  if (!parsed.program) return {};
  return semantic_diagnostics(text, parsed.program->items);
}

struct Case {
  std::string_view marked;  // appended to kSchema; [[...]] marks each expected range, in order
  std::vector<std::string> messages;
};

// Diagnostics, messages and marked ranges must match in count and then pairwise by index, so the
// diagnostics are expected in the order of their ranges. Each must come from source lirn and carry
// no code.
inline void expect_cases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations source(std::string(kSchema) + std::string(c.marked));
    const auto diagnostics = diagnose(source.code());
    // The empty name picks the bare [[...]] markers.
    const auto ranges = source.ranges("", test::Column::Bytes);
    ASSERT_EQ(diagnostics.size(), c.messages.size());
    ASSERT_EQ(ranges.size(), c.messages.size());
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
      EXPECT_EQ(diagnostics[i].message, c.messages[i]);
      EXPECT_EQ(diagnostics[i].range, ranges[i]);
      EXPECT_EQ(diagnostics[i].source, "lirn");
      EXPECT_FALSE(diagnostics[i].code.has_value());
    }
  }
}

}  // namespace lirn::semantic_test
