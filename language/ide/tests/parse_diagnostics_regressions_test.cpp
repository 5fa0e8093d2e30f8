// Replays inputs kept from fuzzing (fuzz/regressions/parse_diagnostics_fuzzer/)
// through the syntax diagnostics and the grammar parse: each must finish
// without crashing and report consistent ranges.
#include <gtest/gtest.h>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/testing/fuzz_regressions.hpp"

namespace lirn {
namespace {

TEST(GrammarRegressions, FuzzInputsStaySound) {
  const auto regressions = lirn::testing::fuzz_regressions("parse_diagnostics_fuzzer");
  ASSERT_FALSE(regressions.empty());
  for (const auto& [path, text] : regressions) {
    SCOPED_TRACE(path.string());
    for (const auto& d : parse_diagnostics(text)) EXPECT_FALSE(d.range.end < d.range.start);
    const auto parsed = grammar::parse_grammar(text);
    for (const auto& e : parsed.errors) EXPECT_LE(e.end_byte, text.size());
    if (parsed.program) (void)parsed.program->to_ast();
  }
}

}  // namespace
}  // namespace lirn
