// The benchmark generator's files must stay valid Lirn: a generated file
// parses with tests, with every test naming rules that exist.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "lirn/testing/lirn_generator.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn {
namespace {

TEST(ParserGenerated, BenchmarkFilesParse) {
  const std::string source = bench::generate_lirn(64 * 1024, 7);
  auto program = Parser::parse_with_tests(source);
  ASSERT_TRUE(program) << program.error().line << ":" << program.error().column << ": "
                       << program.error().message;
  EXPECT_EQ(program->imports.size(), 2u);
  EXPECT_FALSE(program->modules.empty());
  EXPECT_FALSE(program->asserts.empty());
  EXPECT_FALSE(program->tests.empty());
  std::set<std::string> names;
  for (const auto& rule : program->rules) names.insert(rule.name);
  for (const auto& test : program->tests) {
    if (const auto* per_rule = std::get_if<ExpectedOutcome::PerRule>(&test.expected.node)) {
      for (const auto& [effect, name] : per_rule->rules) EXPECT_TRUE(names.count(name)) << name;
    }
  }
}

}  // namespace
}  // namespace lirn
