// Replays the texts kept from the differential fuzzing of the two Lirn
// readers (fuzz/regressions/lirn_differential_fuzzer/): a text the compiler's
// parser accepts gets no grammar error, and a text it rejects gets at least
// one diagnostic.
#include <gtest/gtest.h>

#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/testing/fuzz_regressions.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn {
namespace {

TEST(LirnDifferentialRegressions, BothReadersAgree) {
  const auto regressions = lirn::testing::fuzz_regressions("lirn_differential_fuzzer");
  ASSERT_FALSE(regressions.empty());
  for (const auto& [path, text] : regressions) {
    SCOPED_TRACE(path.string());
    if (Parser::parse_with_tests(text).has_value()) {
      EXPECT_TRUE(grammar::parse_grammar(text).errors.empty());
    } else {
      EXPECT_FALSE(parse_diagnostics(text).empty());
    }
  }
}

}  // namespace
}  // namespace lirn
